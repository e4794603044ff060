/*
 * Gives tests a panel whose slider, toggle button and label widgets record what they are told, so
 * a test can act on a modulator and then read what reached its widget. SetUp registers a creator
 * for the three types before it makes the panel, and add then creates a modulator and has its
 * component replaced by such a widget. Script calls can be diverted into a list through the method
 * manager's observer. TearDown takes the same types out of the factory again.
 */
#pragma once

#include "TreskPanelFixture.h"

#include "lua/TreskLuaManager.h"
#include "lua/TreskLuaMethodManager.h"
#include "modulators/TreskModulator.h"
#include "widgets/TreskComponentFactory.h"

/** A widget that records what the panel and its modulator tell it. */
class TreskTestWidget : public TreskComponent
{
public:
    TreskTestWidget (TreskModulator& m, const juce::Identifier& type, bool toggles)
        : TreskComponent (m), toggleButton (toggles)
    {
        componentTree.setProperty (TreskIds::uiType, type.toString(), nullptr);
        setSize (type == TreskIds::uiLabel ? 30 : 50, 20);
    }

    void setComponentValue (double v, bool sendChange) override
    {
        /* Recorded with the flag even when the value equals the last one, so a test can count
           repeated updates. */
        shownValues.push_back ({ v, sendChange });
        value = v;
    }

    double getComponentValue() override { return value; }
    double getComponentMaxValue() override { return getMaximum(); }
    void customLookAndFeelChanged (juce::LookAndFeel*) override {}

    juce::String getComponentText() override { return text; }
    bool getToggleState() override { return toggleState; }
    void setToggleState (bool state, bool) override { toggleState = state; }
    bool isToggleButton() override { return toggleButton; }
    void modulatorStateRestored() override { ++restoredCalls; }
    void panelEditModeChanged (bool mode) override { editModes.push_back (mode); }

    bool toggleButton;
    double value = 0.0;
    bool toggleState = false;
    juce::String text;
    int restoredCalls = 0;
    std::vector<std::pair<double, bool>> shownValues;
    std::vector<bool> editModes;
};

/** A loaded panel (not restoring) whose widget types are test widgets. */
class TreskModulatorTest : public TreskPanelTest
{
protected:
    /** A raw message from its bytes. */
    static juce::MidiMessage bytes (std::initializer_list<int> list)
    {
        std::vector<juce::uint8> data;
        for (int b : list)
            data.push_back ((juce::uint8) b);
        return juce::MidiMessage (data.data(), (int) data.size());
    }

    void SetUp() override
    {
        TreskPanelTest::SetUp();

        /* The lambda copies a pointer to the TreskIds constant, not to an element of the list, so
           it stays usable after the loop. */
        for (auto* type : types())
            TreskComponentFactory::registerType (*type, [type] (TreskModulator& m)
            {
                return std::make_unique<TreskTestWidget> (m, *type, *type == TreskIds::uiToggleButton);
            });

        panel = &makePanel();
        panel->setRestoreState (false);
    }

    void TearDown() override
    {
        /* Registration goes through static calls and is not tied to the panel, so it has to be
           undone by the same list that SetUp used. */
        for (auto* type : types())
            TreskComponentFactory::unregisterType (*type);

        TreskPanelTest::TearDown();
    }

    static std::vector<const juce::Identifier*> types()
    {
        return { &TreskIds::uiSlider, &TreskIds::uiToggleButton, &TreskIds::uiLabel };
    }

    /** A new modulator with its widget, as the canvas adds one. */
    TreskModulator& add (const juce::Identifier& type = TreskIds::uiSlider, const juce::String& name = {})
    {
        auto* m = panel->createNewModulator (type);
        m->replaceComponentType (type);
        if (name.isNotEmpty())
            m->setProperty (TreskIds::name, name);
        return *m;
    }

    /* Needs a modulator whose component is a TreskTestWidget, as add leaves it for one of the
       types(); for another component the cast gives null. */
    static TreskTestWidget& widgetOf (TreskModulator& m) { return *dynamic_cast<TreskTestWidget*> (m.getComponent()); }

    TreskLuaMethod* scriptMethod (const juce::String& name)
    {
        auto& methods = panel->getLuaManager()->getMethodManager();
        methods.addMethod ({}, name, {}, {}, juce::Uuid(), false);
        auto* method = methods.getMethod (name);
        /* The method is added without code, so it is marked valid by hand. */
        method->setValid (true);
        return method;
    }

    /** Records every script call of the panel. */
    std::vector<std::pair<TreskLuaMethod*, juce::Array<juce::var>>>& recordScriptCalls()
    {
        panel->getLuaManager()->getMethodManager().callObserver = [this] (TreskLuaMethod* m, const juce::Array<juce::var>& args)
        {
            scriptCalls.push_back ({ m, args });
            return juce::var();
        };
        return scriptCalls;
    }

    /** Whether the log delivers this text at this level (waits for it). */
    static bool logged (TreskLogCapture& capture, int level, const juce::String& text)
    {
        /* Each pass searches the whole capture, so a message that came before this call counts
           too; level and text must both match exactly. */
        return pumpUntil ([&]
        {
            for (auto& m : capture.messages)
                if (m.level == level && m.message == text)
                    return true;
            return false;
        }, 2000);
    }

    TreskPanel* panel = nullptr;
    std::vector<std::pair<TreskLuaMethod*, juce::Array<juce::var>>> scriptCalls;
};
