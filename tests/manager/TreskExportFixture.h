#pragma once

#include "../panel/TreskPanelFilesFixture.h"

#include "foundation/TreskBinaryTreeReader.h"
#include "foundation/TreskUtilities.h"
#include "foundation/TreskZlib.h"
#include "manager/TreskExecutablePayload.h"
#include "manager/TreskLinux.h"
#include "panel/TreskPanelResource.h"
#include "panel/TreskPanelResourceManager.h"

#include <cstdlib>

/** The panel "Drums" as an exporting user has it: a PNG resource "knob", a
    resource whose file is gone, a method kept in a file, a device choice, the
    dirty flag, custom data, a certificate pass code and the menu bar hidden
    on export; and the small C program whose copies carry exported data. */
class TreskExportTest : public TreskPanelFilesTest
{
protected:
    void SetUp() override
    {
        TreskPanelFilesTest::SetUp();
        const auto* data = std::getenv ("XDG_DATA_HOME");
        savedDataHome = data != nullptr ? juce::String (data) : juce::String();
        hadDataHome = data != nullptr;
        setenv ("XDG_DATA_HOME", home.getChildFile ("data").getFullPathName().toRawUTF8(), 1);
        host().moduleFile = tinyProgram();
    }

    void TearDown() override
    {
        if (hadDataHome)
            setenv ("XDG_DATA_HOME", savedDataHome.toRawUTF8(), 1);
        else
            unsetenv ("XDG_DATA_HOME");

        TreskPanelFilesTest::TearDown();
    }

    /** A plain build of a small C program (no payload). */
    static juce::File tinyProgram() { return juce::File (TRESK_TINY_PROGRAM); }

    static juce::MemoryBlock pngOf (int width, int height, juce::Colour colour = juce::Colours::red)
    {
        juce::Image image (juce::Image::ARGB, width, height, true);
        image.clear (image.getBounds(), colour);
        juce::MemoryOutputStream out;
        juce::PNGImageFormat().writeImageToStream (image, out);
        return out.getMemoryBlock();
    }

    TreskPanel& drums (bool withResources = true)
    {
        auto& panel = makeRecordedPanel ("Drums");
        panel.setRestoreState (false);
        panel.setProperty (TreskIds::panelFilePath, home.getChildFile ("p/Drums.panel").getFullPathName());
        panel.setProperty (TreskIds::panelMidiOutputDevice, "Loop A");
        panel.setProperty (TreskIds::panelCertificateWinPassCode, "s3cr3t");

        juce::ValueTree custom (TreskIds::panelCustomData);
        custom.setProperty ("note", "private", nullptr);
        panel.getObjectTree().appendChild (custom, nullptr);

        auto editorTree = panel.getObjectTree().getChildWithName (TreskIds::uiPanelEditor);
        editorTree.setProperty (TreskIds::uiPanelMenuBarHideOnExport, true, nullptr);
        editorTree.setProperty (TreskIds::uiPanelMenuBarVisible, true, nullptr);
        editorTree.setProperty (TreskIds::uiPanelEditMode, true, nullptr);
        editorTree.setProperty (TreskIds::uiPanelBackgroundColour, "ff00ff00", nullptr);

        write ("p/Drums/lua/onLoad.lua", "print ('loaded')");
        auto& methods = panel.getLuaManager()->getMethodManager();
        methods.addMethod ({}, "onLoad", "", {}, juce::Uuid(), false);
        auto tree = methods.getManagerTree();
        fileMethod = tree.getChild (tree.getNumChildren() - 1);
        fileMethod.setProperty (TreskIds::luaMethodSource, 1, nullptr);
        fileMethod.setProperty (TreskIds::luaMethodSourcePath, "onLoad.lua", nullptr);
        fileMethod.removeProperty (TreskIds::luaMethodCode, nullptr);

        if (withResources)
        {
            knobBytes = pngOf (4, 3);
            auto& resources = panel.getResourceManager();
            EXPECT_TRUE (resources.addResource (write ("src/knob.png", knobBytes.getData(), knobBytes.getSize())).wasOk());
            EXPECT_TRUE (resources.addResource (write ("src/lost.txt", "gone soon")).wasOk());
            EXPECT_TRUE (resources.getResource (1)->getFile().deleteFile());
        }

        panel.setProperty (TreskIds::panelIsDirty, true);
        return panel;
    }

    /** Sets the canvas to the size given. */
    static void setCanvasSize (TreskPanel& panel, int width, int height)
    {
        panel.getObjectTree().getChildWithName (TreskIds::uiPanelEditor)
            .setProperty (TreskIds::uiPanelCanvasRectangle, juce::Rectangle<int> (width, height).toString(), nullptr);
    }

    /** A block inflated and read as one tree, as the start-up reads it. */
    static juce::ValueTree unpack (const juce::MemoryBlock& block)
    {
        juce::MemoryBlock inflated;
        if (! TreskZlib::decompress (block.getData(), block.getSize(), inflated, TreskFileLimits::maxFileSize))
            return {};
        return TreskBinaryTreeReader::read (inflated);
    }

    /** Every byte of the file as text, to look for what must not be there. */
    static bool fileHolds (const juce::File& file, const char* text)
    {
        auto bytes = bytesOf (file);
        const std::string haystack (static_cast<const char*> (bytes.getData()), bytes.getSize());
        return haystack.find (text) != std::string::npos;
    }

    /** A copy of the small program carrying the blocks, written to the file. */
    static juce::File carrying (const juce::File& file, const std::vector<TreskExecutablePayload::Block>& blocks)
    {
        juce::MemoryBlock bytes;
        juce::String reason;
        EXPECT_TRUE (TreskExecutablePayload::build (tinyProgram(), blocks, bytes, reason)) << reason;
        file.getParentDirectory().createDirectory();
        EXPECT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
        return file;
    }

    static juce::MemoryBlock bytes (const char* text) { return juce::MemoryBlock (text, strlen (text)); }

    juce::ValueTree fileMethod;
    juce::MemoryBlock knobBytes;

private:
    juce::String savedDataHome;
    bool hadDataHome = false;
};
