/*
 * Turns look-and-feel names into framework objects, with one table of colour schemes behind every
 * V4 look. The plain functions build a new object or scheme on each call, and an unknown name
 * falls back to the first table row. The shared variant puts a lock and a map of weak references
 * in front of lookAndFeelFromName, so users of one name get one object while the map itself keeps
 * none alive.
 */
#include "widgets/TreskLookAndFeelNames.h"

#include <map>
#include <mutex>

namespace
{
    struct Scheme
    {
        const char* name;
        // ARGB values whose position alone gives them their role, so the order must stay that of
        // the framework's colour scheme. Alpha counts too: the Midnight default text, 0xc8ffffff,
        // is white at 200 of 255.
        juce::uint32 colours[9];
    };

    // window bg, widget bg, menu bg, outline, default text, default fill,
    // highlighted text, highlighted fill, menu text
    const Scheme schemes[] = {
        { "Light",       { 0xffefefef, 0xffffffff, 0xffffffff, 0xffdddddd, 0xff000000, 0xffa9a9a9, 0xffffffff, 0xff42a2c8, 0xff000000 } },
        { "Grey",        { 0xff505050, 0xff424242, 0xff606060, 0xffa6a6a6, 0xffffffff, 0xff21ba90, 0xff000000, 0xffffffff, 0xffffffff } },
        { "Dark",        { 0xff323e44, 0xff263238, 0xff323e44, 0xff8e989b, 0xffffffff, 0xff42a2c8, 0xffffffff, 0xff181f22, 0xffffffff } },
        { "Midnight",    { 0xff2f2f3a, 0xff191926, 0xffd0d0d0, 0xff66667c, 0xc8ffffff, 0xffd8d8d8, 0xffffffff, 0xff606073, 0xff000000 } },
        { "JetBlack",    { 0xff0b0b0b, 0xff151515, 0xff111111, 0xff666666, 0xffffffff, 0xffd8d8d8, 0xffffffff, 0xff606060, 0xffffffff } },
        { "YamDX",       { 0xff0b0b0b, 0xff0f0f0f, 0xff111111, 0xff666666, 0xfffffbed, 0xff29cfc1, 0xffffffff, 0xff8584bc, 0xfffffdf2 } },
        { "AkAPC",       { 0xff101112, 0xff222326, 0xff101112, 0xff666666, 0xffffffff, 0xffb3b3b3, 0xffffffff, 0xffd01634, 0xffffffff } },
        { "AkMPC",       { 0xffefefef, 0xffffffff, 0xffffffff, 0xffdddddd, 0xff000000, 0xffacacbf, 0xffffffff, 0xffd01634, 0xff000000 } },
        { "LexiBlue",    { 0xff0d0f0d, 0xff1a1a1a, 0xff111111, 0xff666666, 0xffffffff, 0xff515459, 0xffffffff, 0xff5794c7, 0xffffffff } },
        { "KurzGreen",   { 0xff16171a, 0xff111214, 0xff111214, 0xff666666, 0xffffffff, 0xffd9d1ad, 0xffffffff, 0xff00a66e, 0xffffffff } },
        { "KorGrey",     { 0xffdddddd, 0xffc1c3c7, 0xffdddddd, 0xff666666, 0xff0e0e0f, 0xff8c785e, 0xffe4e4e4, 0xff4a4a4a, 0xff0e0e0f } },
        { "KorGold",     { 0xff16171f, 0xff0e0f12, 0xff1b1b21, 0xffdddddd, 0xffffffff, 0xff736745, 0xffffffff, 0xffa28f57, 0xffffffff } },
        { "ArturOrange", { 0xff161a1f, 0xff0e1012, 0xff0e1012, 0xff666666, 0xffffffff, 0xff46494d, 0xffffffff, 0xffe24a21, 0xffffffff } },
        { "AiraGreen",   { 0xff191919, 0xff111111, 0xff212121, 0xff666666, 0xffffffff, 0xffffffff, 0xffffffff, 0xff00955a, 0xffffffff } },
    };

    juce::LookAndFeel_V4::ColourScheme toScheme (const Scheme& s)
    {
        // The scheme's constructor takes exactly nine separate colours, not an array, so each
        // element is passed by hand.
        const auto* c = s.colours;
        return { c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8] };
    }
}

juce::LookAndFeel_V4::ColourScheme colourSchemeFromName (const juce::String& name)
{
    // The comparison is exact and case-sensitive: "Dark" is found, while "dark" and "V4 Dark" get
    // the first row.
    for (auto& s : schemes)
        if (name == s.name)
            return toScheme (s);

    return toScheme (schemes[0]);
}

juce::StringArray getColourSchemeNames()
{
    juce::StringArray names;
    for (auto& s : schemes)
        names.add (s.name);
    return names;
}

std::unique_ptr<juce::LookAndFeel> lookAndFeelFromName (const juce::String& name)
{
    if (name == "V3") return std::make_unique<juce::LookAndFeel_V3>();
    if (name == "V2") return std::make_unique<juce::LookAndFeel_V2>();
    if (name == "V1") return std::make_unique<juce::LookAndFeel_V1>();

    // "Dark" and "V4 Dark" build the same look. The older versions have returned by now, so only
    // V4 names and unknown ones get this far.
    for (auto& s : schemes)
        if (name == s.name || name == "V4 " + juce::String (s.name))
            return std::make_unique<juce::LookAndFeel_V4> (toScheme (s));

    return std::make_unique<juce::LookAndFeel_V4> (toScheme (schemes[0]));
}

std::shared_ptr<juce::LookAndFeel> sharedLookAndFeelFromName (const juce::String& name)
{
    // Keyed by the name as given: "Dark" and "V4 Dark" look alike but are shared as two separate
    // objects.
    static std::mutex sharedLooksLock;
    static std::map<juce::String, std::weak_ptr<juce::LookAndFeel>> sharedLooks;

    // Held until the return, so two threads asking for the same new name cannot each make a look
    // and split its users between them.
    const std::lock_guard<std::mutex> guard (sharedLooksLock);

    // lock() tests the entry and takes a share in one step; testing first and taking later could
    // lose the look in between.
    if (auto found = sharedLooks.find (name); found != sharedLooks.end())
        if (auto look = found->second.lock())
            return look;

    // Names nobody uses any more are forgotten, so a file full of odd names
    // leaves nothing behind.
    for (auto i = sharedLooks.begin(); i != sharedLooks.end();)
        i = i->second.expired() ? sharedLooks.erase (i) : std::next (i);

    std::shared_ptr<juce::LookAndFeel> look (lookAndFeelFromName (name));
    // Stored as a weak reference, so the look goes with its last user and a later request builds
    // it afresh.
    sharedLooks[name] = look;
    return look;
}
