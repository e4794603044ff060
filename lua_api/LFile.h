#pragma once

#include <juce_core/juce_core.h>
#include <luabind/object.hpp>

/** Script members that the framework's File lacks, and the ones whose
    framework forms would be unsafe for a script (a shell, unbounded reads,
    a recursive wildcard match). The framework's File is final, so they are
    bound to every File object as functions of it, and the class "LFile" is
    registered on its own, with no members. */
struct LFile
{
    /** The file's size in bytes, as a Lua number. */
    static double getSize (const juce::File& file);

    /** True when the path is not empty, whether the file exists or not. */
    static bool isValid (const juce::File& file);

    /** Appends or writes the whole block; the framework's success flag. */
    static bool appendData (const juce::File& file, const juce::MemoryBlock& block);
    static bool replaceWithData (const juce::File& file, const juce::MemoryBlock& block);

    /** Stores a new File for each match at the keys 1..n of the table (as
        ordinary table stores); links are followed without cycles. */
    static void findChildFiles (const juce::File& folder, const luabind::object& table,
                                int whatToLookFor, bool searchRecursively, const juce::String& wildcard);

    /** The matching children, in the framework's order, each matched against
        the wildcards (';' or ',' between them) in time linear in the name. */
    static juce::Array<juce::File> findChildren (const juce::File& folder, int whatToLookFor, bool searchRecursively,
                                                 const juce::String& wildcard, const char* where);

    /** The file's whole content, held to the script byte limit. */
    static juce::String loadFileAsString (const juce::File& file);
    static bool loadFileAsData (const juce::File& file, juce::MemoryBlock& block);

    /** Starts an executable file through the launcher (the file, then the
        parameters split at blanks, quotes keeping blanks), else opens it as
        a document; false for a file that does not exist. */
    static bool startAsProcess (const juce::File& file, const juce::String& parameters);

    /** The parameters as arguments: split at blanks and tabs outside quotes,
        the quotes themselves dropped. */
    static juce::StringArray splitArguments (const juce::String& parameters);

    /** Opens the folder (a file's parent) through the launcher. */
    static void revealToUser (const juce::File& file);

    /** The framework's location of the same name as the script's number
        (truncated); an empty File for a number that has none here. */
    static juce::File getSpecialLocation (double location);

    /** Registers "LFile", then "File". */
    static void wrapForLua (lua_State* L);
};
