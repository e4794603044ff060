#pragma once

/** Levels of a panel notification; scripts see the names as constants of
    the panel class. */
enum TreskPanelNotificationType
{
    NotifySuccess = 0,
    NotifyFailure = 1,
    NotifyInformation = 2,
    NotifyWarning = 3
};
