/*
 * Checks with GoogleTest that BuiltInResources hands out the right data block and size for a name,
 * and that the block can be used as the kind its name suggests. The table of names drives three of
 * the tests, which look up each entry and pass the pointer and size to JUCE or Lua for decoding.
 * The other tests probe the lookup with wrong, null and colliding names, or compare parsed XML
 * with expected text. The tests share no mutable state, so their order does not matter.
 */
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "BuiltInResources.h"

#include <map>

// The Lua 5.1 headers declare plain C functions; without C linkage the linker would search for C++
// mangled names.
extern "C"
{
#include <lua5.1/lauxlib.h>
#include <lua5.1/lualib.h>
}

namespace
{
    // Prefixes and suffixes matter here: later tests pick the decoder by "FONT_", "_svg", "_png",
    // "_xml" or "_lua". A new resource needs an entry here and a higher count in the first test.
    const char* const allNames[] =
    {
        "FONT_60sekuntia_ttf", "FONT_Computerfont_ttf", "FONT_Digit_ttf", "FONT_Digital7_ttf", "FONT_DottyShadow_ttf",
        "FONT_Electronic_Highway_Sign_ttf", "FONT_Invasion2000_ttf", "FONT_Karmatic_Arcade_ttf", "FONT_LCD_ttf",
        "FONT_WarenhausStandard_ttf", "FONT_ZX81_ttf",
        "TreskXLogo512x512DEF_png", "TreskXLogovectorDEF_svg", "TreskXREADME250x315_png",
        "add_svg", "appbar_debug_restart_png", "appbar_debug_step_into_png", "appbar_debug_step_out_png",
        "appbar_debug_step_over_png", "bold_svg", "bug_svg", "camera_svg", "camera_special_svg", "cleanup_svg",
        "clear_svg", "cog_svg", "copy_svg", "tresk_logo_svg", "treskx_logo_svg", "cut_svg", "done_svg", "edit_svg",
        "file_svg", "folder_svg", "folder_open_svg", "github_bw_svg", "github_colour_svg", "github_line_svg",
        "gradient_svg", "happy_svg", "ico_tresk_mac_icns", "invisible_svg", "italic_svg", "memory_svg", "midi_svg",
        "nav_next_svg", "nav_prev_svg", "new_folder_svg", "open_in_new_svg", "paste_svg", "paypal_bw_svg",
        "paypal_colour_svg", "play_svg", "radio_svg", "radio_checked_svg", "receive_svg", "sad_svg", "search_svg",
        "search_off_svg", "send_svg", "stop_svg", "sync_svg", "trash_svg", "underline_svg", "visible_svg",
        "vst3_au_juce_mini_logo_bg_rnd_svg", "wysiwyg_svg",
        "LookAndFeel_lua", "LICENSE", "README_md", "debugger_lua", "test_lua", "gen_LLookAndFeel_cpp_sh",
        "gen_LLookAndFeel_h_sh", "gen_LookAndFeel_lua_sh", "gen_LookAndFeelBase_cpp_sh", "gen_LookAndFeelBase_h_sh",
        "gen_LookAndFeelParamWrapperLuaMemberBinding_sh", "gen_LookAndFeelParamWrapper_h_sh", "inspect_lua",
        "LICENCE_txt", "json_lua", "lf_template", "paramWrapper_template", "RSRC_zip",
        "TreskIDs_xml", "TreskLuaClassTemplates_xml", "TreskLuaMethodTemplates_xml", "TreskMIDITransactions_xml",
        "TreskMIDIVendors_xml", "TreskMidiMultiTemplate_xml",
    };

    const char* find (const char* name, int& size)
    {
        // Starts from an impossible size, so a 0 seen after a failed lookup must have been written
        // by getNamedResource.
        size = -1;
        return BuiltInResources::getNamedResource (name, size);
    }

    juce::int32 nameHash (const char* name)
    {
        // Unsigned arithmetic wraps at 32 bits by definition, where signed overflow would be
        // undefined. For "ab" the steps give 97, then 97 * 31 + 98 = 3105. The signed char cast
        // makes bytes above 127 count as negative on any platform.
        juce::uint32 hash = 0;
        for (auto* p = name; *p != 0; ++p)
            hash = hash * 31u + (juce::uint32) (juce::int32) (signed char) *p;
        return (juce::int32) hash;
    }

    bool endsWith (const juce::String& name, const char* suffix) { return name.endsWith (suffix); }
}

TEST (BuiltInResources, EveryResourceIsFoundAndEndsWithAZeroByte)
{
    ASSERT_EQ (std::size (allNames), 91u);
    ASSERT_EQ (BuiltInResources::namedResourceListSize, 91);

    for (auto* name : allNames)
    {
        int size = 0;
        const char* data = find (name, size);
        // The ASSERT leaves the test on a null pointer, before data[size] is read below.
        ASSERT_NE (data, nullptr) << name;
        EXPECT_GT (size, 0) << name;
        // The zero lies one byte beyond the reported size and is not counted in it.
        EXPECT_EQ (data[size], 0) << name;
    }
}

TEST (BuiltInResources, LookupIsByExactResourceName)
{
    int size = 0;
    EXPECT_NE (find ("FONT_LCD_ttf", size), nullptr);
    EXPECT_GT (size, 0);

    // Near misses: other case, a dot for the underscore, no text, and one extra character.
    for (auto* name : { "font_lcd_ttf", "FONT_LCD.ttf", "", "FONT_LCD_ttf_" })
    {
        EXPECT_EQ (find (name, size), nullptr) << name;
        EXPECT_EQ (size, 0) << name;
    }

    // This call bypasses find, so size gets its own non-zero start to show that a null name also
    // resets it to 0.
    size = 7;
    EXPECT_EQ (BuiltInResources::getNamedResource (nullptr, size), nullptr);
    EXPECT_EQ (size, 0);
}

TEST (BuiltInResources, LookupComparesHashesOnly)
{
    // Pins the hash to fixed values; the negative one covers a result past the signed 32-bit
    // range.
    EXPECT_EQ (nameHash ("FONT_Computerfont_ttf"), 45898785);
    EXPECT_EQ (nameHash ("FONT_60sekuntia_ttf"), -1748645781);

    // "tf" -> "uG" keeps the hash, so the other text finds the same block.
    int size = 0, otherSize = 0;
    // Both endings add the same amount: 116 * 31 + 102 and 117 * 31 + 71 are each 3698.
    EXPECT_EQ (nameHash ("FONT_LCD_tuG"), nameHash ("FONT_LCD_ttf"));
    // On const char* EXPECT_EQ compares addresses, not text, so this demands the very same block.
    EXPECT_EQ (find ("FONT_LCD_tuG", otherSize), find ("FONT_LCD_ttf", size));
    EXPECT_EQ (otherSize, size);
}

TEST (BuiltInResources, EachKindLoadsAsItsKind)
{
    for (auto* name : allNames)
    {
        const juce::String n (name);
        int size = 0;
        const char* data = find (name, size);
        ASSERT_NE (data, nullptr);

        // Names that match no branch, such as "LICENSE" or the "_sh" scripts, are only checked for
        // being found.
        if (n.startsWith ("FONT_"))
        {
            auto typeface = juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
            ASSERT_NE (typeface, nullptr) << name;
            EXPECT_TRUE (typeface->getName().isNotEmpty()) << name;
        }
        else if (endsWith (n, "_svg"))
        {
            EXPECT_NE (juce::Drawable::createFromImageData (data, (size_t) size), nullptr) << name;
        }
        else if (endsWith (n, "_png"))
        {
            const auto image = juce::ImageFileFormat::loadFrom (data, (size_t) size);
            ASSERT_TRUE (image.isValid()) << name;
            if (n.startsWith ("appbar_debug"))
            {
                EXPECT_GE (image.getWidth(), 48);
                EXPECT_EQ (image.getHeight(), image.getWidth());
            }
        }
        else if (endsWith (n, "_xml"))
        {
            EXPECT_NE (juce::parseXML (juce::String::fromUTF8 (data, size)), nullptr) << name;
        }
        else if (endsWith (n, "_lua"))
        {
            lua_State* L = luaL_newstate();
            // Loading compiles the chunk without running it. On failure Lua leaves the error text
            // on top of the stack, and the message reads it from there.
            EXPECT_EQ (luaL_loadbuffer (L, data, (size_t) size, name), 0) << name << ": " << lua_tostring (L, -1);
            lua_close (L);
        }
        else if (n == "RSRC_zip")
        {
            // With false the stream refers to the block instead of copying it. The zip reads
            // through the stream, which therefore has to be declared first and outlive it.
            juce::MemoryInputStream in (data, (size_t) size, false);
            juce::ZipFile zip (in);
            EXPECT_GT (zip.getNumEntries(), 0);
        }
    }
}

TEST (BuiltInResources, XmlDataHasItsRootsAndTheMultiTemplates)
{
    struct Case { const char* name; const char* root; };
    const Case roots[] =
    {
        { "TreskIDs_xml", "treskIds" },
        { "TreskMIDIVendors_xml", "vendors" },
        { "TreskLuaMethodTemplates_xml", "methods" },
        { "TreskMidiMultiTemplate_xml", "templates" },
    };

    for (auto& c : roots)
    {
        int size = 0;
        const char* data = find (c.name, size);
        auto xml = juce::parseXML (juce::String::fromUTF8 (data, size));
        ASSERT_NE (xml, nullptr) << c.name;
        EXPECT_EQ (xml->getTagName(), c.root);
    }

    // Reads the block through its own variable and size constant, not through the lookup.
    auto xml = juce::parseXML (juce::String::fromUTF8 (BuiltInResources::TreskMidiMultiTemplate_xml,
                                                       BuiltInResources::TreskMidiMultiTemplate_xmlSize));
    ASSERT_NE (xml, nullptr);

    std::map<juce::String, juce::String> templates;
    // Entries with the same name overwrite each other, so the count below is of distinct names.
    for (auto* t : xml->getChildWithTagNameIterator ("template"))
        templates[t->getStringAttribute ("name")] = t->getChildByName ("message")->getAllSubText().trim();

    // Must come before the lookups, because operator[] adds an empty entry for a missing name.
    ASSERT_EQ (templates.size(), 3u);
    EXPECT_EQ (templates["RPN"], "CC,ByteValue,MSB7bitValue,101,-2:CC,ByteValue,LSB7bitValue,100,-2:"
                                 "CC,ByteValue,MSB7bitValue,6,-1:CC,ByteValue,LSB7bitValue,38,-1");
    EXPECT_EQ (templates["NRPN"], "CC,ByteValue,MSB7bitValue,99,-2:CC,ByteValue,LSB7bitValue,98,-2:"
                                  "CC,ByteValue,MSB7bitValue,6,-1:CC,ByteValue,LSB7bitValue,38,-1");
    EXPECT_EQ (templates["NRPN Korg"], "CC,ByteValue,MSB7bitValue,99,-2:CC,ByteValue,LSB7bitValue,98,-2:"
                                       "CC,ByteValue,LSB7bitValue,6,-1");
}

TEST (BuiltInResources, IconsAndLogosAreDistinctDrawingsOfTheIconTheme)
{
    std::map<juce::String, juce::String> firstWithBytes;
    std::map<juce::String, juce::StringArray> shapes;   // icons by the pixels they cover

    for (auto* name : allNames)
    {
        const juce::String n (name);
        if (! (endsWith (n, "_svg") || endsWith (n, "_png")))
            continue;

        // Adds the resource name to any failure in this pass, so the checks below need not print
        // it.
        SCOPED_TRACE (name);
        int size = 0;
        const char* data = find (name, size);
        ASSERT_NE (data, nullptr);

        // No two icons are one image.
        const auto bytes = juce::String::toHexString (data, juce::jmin (size, 4096), 0) + juce::String (size);
        // The key is the first 4096 bytes in hex plus the full size. emplace keeps an existing
        // entry, so on a clash "where" points to the earlier name.
        const auto [where, added] = firstWithBytes.emplace (bytes, n);
        EXPECT_TRUE (added) << "same bytes as " << where->second;

        // Each draws something, neither empty nor a filled square.
        juce::Image image (juce::Image::ARGB, 48, 48, true);
        {
            // The inner block ends the Graphics object, and with it any pending drawing, before
            // pixels are read.
            juce::Graphics g (image);
            if (endsWith (n, "_svg"))
            {
                auto drawable = juce::Drawable::createFromImageData (data, (size_t) size);
                ASSERT_NE (drawable, nullptr);
                drawable->drawWithin (g, image.getBounds().toFloat(), juce::RectanglePlacement::centred, 1.0f);
            }
            else
            {
                g.drawImageWithin (juce::ImageFileFormat::loadFrom (data, (size_t) size), 0, 0, 48, 48,
                                   juce::RectanglePlacement::centred);
            }
        }

        int covered = 0;
        juce::String shape;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 48; ++x)
            {
                // Only opacity counts, so recoloured drawings give the same 48 * 48 = 2304
                // character string. The threshold drops faint edge pixels.
                const bool on = image.getPixelAt (x, y).getAlpha() > 32;
                covered += on ? 1 : 0;
                shape << (on ? "1" : "0");
            }

        EXPECT_GT (covered, 20);
        shapes[shape].add (n);
    }

    // Only the recoloured variants share a shape.
    const juce::StringArray variants[] =
    {
        { "github_bw_svg", "github_colour_svg" },
        { "paypal_bw_svg", "paypal_colour_svg" },
        { "TreskXLogovectorDEF_svg", "tresk_logo_svg", "treskx_logo_svg" },
    };

    for (auto& [shape, names] : shapes)
    {
        if (names.size() < 2)
            continue;

        // StringArray equality depends on order, so the names are sorted with case respected,
        // capitals first, and the lists above must be written in that order. A group has to match
        // a list completely: two of the three logos alone would fail.
        auto sorted = names;
        sorted.sort (false);
        bool known = false;
        for (auto& v : variants)
            known = known || sorted == v;
        EXPECT_TRUE (known) << "one shape: " << names.joinIntoString (", ");
    }

    // The licences of what the program carries.
    int size = 0;
    const char* licenceText = find ("LICENCE_txt", size);
    const auto licences = juce::String::fromUTF8 (licenceText, size);
    for (auto* text : { "fonts-dseg", "fonts-dejavu-core", "adwaita-icon-theme", "GNU Lesser General Public License",
                        "Creative Commons Attribution-Share Alike 3.0" })
        EXPECT_TRUE (licences.contains (text)) << text;
}
