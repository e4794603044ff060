#pragma once

class TreskPanelEditor;

/** The area that shows the open panels' editors, one document each, as the
    manager uses it. */
class TreskManagerDocuments
{
public:
    virtual ~TreskManagerDocuments() = default;

    /** Shows the editor as a new document, which becomes the active one. */
    virtual void addPanelEditor (TreskPanelEditor& editor) = 0;

    /** Closes the editor's document and deletes the editor; with askFirst
        the document is asked whether it may close. */
    virtual void closePanelEditor (TreskPanelEditor& editor, bool askFirst) = 0;

    /** Closes every document without asking. */
    virtual void closeAllPanelEditors() = 0;

    virtual bool containsPanelEditor (TreskPanelEditor* editor) const = 0;

    /** The editor of the active document; null when none is a panel editor. */
    virtual TreskPanelEditor* getActivePanelEditor() const = 0;

    /** Lays the tabs out again after a document came or went. */
    virtual void updateTabs() = 0;
};
