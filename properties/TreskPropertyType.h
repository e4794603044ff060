#pragma once

/** The kind of a described property, which decides the editor of its row.
    The numbers are those the description store hands out. */
enum class TreskPropertyType : int
{
    Numeric = 0,
    Text = 1,
    MultiLine = 2,
    MultiLineSmall = 3,
    Bool = 4,
    VarNumeric = 5,
    VarText = 6,
    Colour = 7,
    Font = 8,
    MultiMidi = 9,
    SysEx = 10,
    LuaMethod = 11,
    ActionButton = 12,
    ActionButtonText = 13,
    Expression = 14,
    UnknownProperty = 15,
    ReadOnly = 16,
    FileProperty = 17,
    Timestamp = 18,
    ModulatorList = 19
};
