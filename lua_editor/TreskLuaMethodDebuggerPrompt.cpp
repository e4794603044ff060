/*
 * Runs a debugger pane by two flows. Text from the debugger script enters at debuggerOutput, is
 * appended to the output and then searched for markers that open a method at the paused line or
 * gather a block for the stack trace or the variables. Commands from the buttons and the input
 * line go through sendCommand, which queues them and ends the holder's modal state;
 * takePendingCommand hands them out. After a wait, waitEnded empties the views of the last stop
 * unless the debugger has paused again by then.
 */
#include "lua_editor/TreskLuaMethodDebuggerPrompt.h"

#include "foundation/TreskText.h"
#include "BuiltInResources.h"
#include "foundation/TreskLog.h"
#include "lua/TreskLuaMethodManager.h"
#include "lua_editor/TreskDebuggerRows.h"
#include "lua_editor/TreskLuaMethodDebuggerStackTrace.h"
#include "lua_editor/TreskLuaMethodDebuggerVars.h"
#include "lua_editor/TreskLuaMethodEditor.h"
#include "lua_editor/TreskTextEditor.h"

#include <utility>

namespace
{
    juce::Font promptFont()
    {
        return juce::Font (juce::Font::getDefaultMonospacedFontName(), 14.0f, juce::Font::plain);
    }

    struct ButtonSpec
    {
        const char* label;
        const char* icon;
        const char* command;
    };

    // The rows stand in the order of the Button enum, because one index picks the label, the icon,
    // the command and the entry in buttons. An empty command means that a click sends nothing.
    constexpr ButtonSpec buttonSpecs[TreskLuaMethodDebuggerPrompt::numButtons] = {
        { "Continue",  "play_svg",                   "run" },
        { "Step Over", "appbar_debug_step_over_png", "over" },
        { "Step Into", "appbar_debug_step_into_png", "step" },
        { "Step Out",  "appbar_debug_step_out_png",  "out" },
        { "Restart",   "appbar_debug_restart_png",   "exit" },
        { "Stop",      "stop_svg",                   "" },
        { "Clear",     "cleanup_svg",                "" },
    };

    /** A compiled-in icon as an image: an SVG drawn at a size that stays
        sharp on the buttons, a PNG as it is. */
    juce::Image iconImage (const char* resourceName)
    {
        int size = 0;
        const auto* data = BuiltInResources::getNamedResource (resourceName, size);
        // An unknown or empty resource gives a null image, as does an SVG that cannot be read, so
        // the button is still made, just without a picture.
        if (data == nullptr || size <= 0)
            return {};

        if (juce::String (resourceName).endsWith ("_svg"))
        {
            auto drawable = juce::Drawable::createFromImageData (data, (size_t) size);
            if (drawable == nullptr)
                return {};

            // The square is twice the 32 pixels a button gets in resized(), so the drawing is
            // scaled down on display, not up.
            constexpr int side = 64;
            juce::Image image (juce::Image::ARGB, side, side, true);
            juce::Graphics g (image);
            drawable->drawWithin (g, { 0.0f, 0.0f, (float) side, (float) side }, juce::RectanglePlacement::centred, 1.0f);
            return image;
        }

        return juce::ImageFileFormat::loadFrom (data, (size_t) size);
    }
}

TreskLuaMethodDebuggerPrompt::TreskLuaMethodDebuggerPrompt (TreskLuaMethodEditor& o)
    : juce::Component ("Debugger output"),
      owner (o)
{
    output = std::make_unique<TreskTextEditor> ("Debugger output");
    output->setFont (promptFont());
    output->setColour (juce::TextEditor::textColourId, juce::Colour (outputColour));
    output->setColour (juce::TextEditor::outlineColourId, juce::Colour (0x00000000));
    output->setColour (juce::TextEditor::shadowColourId, juce::Colour (0x00000000));
    addAndMakeVisible (*output);

    input = std::make_unique<juce::TextEditor> ("Debugger input");
    input->setMultiLine (false, false);
    input->setReturnKeyStartsNewLine (false);
    input->setReadOnly (false);
    input->setScrollbarsShown (false);
    input->setCaretVisible (true);
    input->setPopupMenuEnabled (true);
    input->setColour (juce::TextEditor::highlightColourId, juce::Colour (0x5b247c8d));
    input->setColour (juce::TextEditor::outlineColourId, juce::Colour (0x8a000000));
    input->setColour (juce::TextEditor::shadowColourId, juce::Colour (0x00000000));
    input->setFont (promptFont());
    input->addListener (this);
    addAndMakeVisible (*input);

    for (int i = 0; i < numButtons; ++i)
    {
        const auto& spec = buttonSpecs[i];
        auto button = std::make_unique<juce::ImageButton> (spec.label);
        const auto icon = iconImage (spec.icon);
        button->setImages (false, true, true,
                           icon, 0.55f, juce::Colours::transparentBlack,
                           icon, 0.85f, juce::Colours::transparentBlack,
                           icon, 1.0f, juce::Colours::transparentBlack, 0.0f);
        button->setTooltip (spec.label);
        button->setMouseCursor (juce::MouseCursor::PointingHandCursor);
        button->addListener (this);
        addAndMakeVisible (*button);
        buttons[(size_t) i] = std::move (button);
    }

    // What Stop should do is open: it stays off.
    buttons[stopButton]->setEnabled (false);

    auto trace = std::make_unique<TreskLuaMethodDebuggerStackTrace> (owner);
    auto vars = std::make_unique<TreskLuaMethodDebuggerVars>();
    // The plain pointers are taken before release() passes both views to the panel, which deletes
    // them. They are valid only as long as information lives.
    stackTrace = trace.get();
    variables = vars.get();

    information = std::make_unique<juce::ConcertinaPanel>();
    information->setName ("Realtime information");
    information->setExplicitFocusOrder (50);
    for (auto* view : { static_cast<juce::Component*> (trace.release()), static_cast<juce::Component*> (vars.release()) })
    {
        information->addPanel (-1, view, true);

        // Each view's header shows its name; clicks go through to the area.
        auto header = std::make_unique<juce::Label> (view->getName() + " header", view->getName());
        header->setInterceptsMouseClicks (false, false);
        header->setFont (juce::Font (13.0f, juce::Font::bold));
        header->setColour (juce::Label::backgroundColourId, juce::Colour (0xffc8c8c8));
        header->setColour (juce::Label::textColourId, juce::Colour (0xff000000));
        information->setCustomPanelHeader (view, header.release(), true);

        // Open from the start, so both share the area.
        information->setPanelSize (view, 1, false);
    }
    addAndMakeVisible (*information);

    resizer = std::make_unique<juce::StretchableLayoutResizerBar> (&layout, 1, true);
    addAndMakeVisible (*resizer);

    // Negative sizes are fractions of the whole width: the output prefers 59 percent and the
    // information area 39, with a bar of fixed 8 pixels between. At 600 pixels that is 354, 8 and
    // 234, before the last 4 are shared out.
    layout.setItemLayout (0, -0.001, -1.0, -0.59);
    layout.setItemLayout (1, 8, 8, 8);
    layout.setItemLayout (2, -0.001, -1.0, -0.39);

    setSize (600, 400);
}

TreskLuaMethodDebuggerPrompt::~TreskLuaMethodDebuggerPrompt()
{
    input->removeListener (this);
    for (auto& button : buttons)
        button->removeListener (this);

    // Resetting the panel deletes both views, so the pointers to them are cleared first.
    stackTrace = nullptr;
    variables = nullptr;
    information.reset();
}

juce::String TreskLuaMethodDebuggerPrompt::getCommandFor (Button which)
{
    // The range check makes numButtons, or a value outside the enum, give an empty text instead of
    // reading past the table.
    return juce::isPositiveAndBelow ((int) which, (int) numButtons) ? buttonSpecs[which].command : "";
}

juce::Component* TreskLuaMethodDebuggerPrompt::getHolder() const
{
    return owner.getParentComponent();
}

void TreskLuaMethodDebuggerPrompt::insertOutput (const juce::String& text, juce::Colour colour)
{
    // A click may have left the caret in the middle of the output, so it is moved before the text
    // goes in.
    output->moveCaretToEnd();
    output->insertText (TreskText::withLinesCut (text), output->getFont(), colour);
}

void TreskLuaMethodDebuggerPrompt::sendCommand (const juce::String& command)
{
    auto* holder = getHolder();
    // A refused command is not queued, so it cannot turn up as the answer to a later stop.
    if (holder == nullptr || holder != juce::Component::getCurrentlyModalComponent())
    {
        TreskLog::log ("TreskLuaMethodDebuggerPrompt::sendCommand debugger is not active", TreskLog::Warn);
        return;
    }

    // The command is queued before the modal state ends, so that it is there when the waiting side
    // comes to fetch it.
    pendingCommands.add (command);
    insertOutput (command.trim() + "\n", juce::Colour (commandColour));

    if (holder == juce::Component::getCurrentlyModalComponent())
        holder->exitModalState (1);
}

void TreskLuaMethodDebuggerPrompt::waitEnded()
{
    // The script runs on the message thread: when the message loop turns
    // again, it waits at its next stop (which shows itself) or runs on.
    juce::MessageManager::callAsync ([self = juce::Component::SafePointer<TreskLuaMethodDebuggerPrompt> (this)]
    {
        // The pane may be deleted before this call arrives, and the safe pointer is null then. If
        // the debugger is paused here, it is at a new stop, whose rows and line have to stay.
        if (self != nullptr && ! self->isDebuggerWaiting())
            self->showRunning();
    });
}

bool TreskLuaMethodDebuggerPrompt::isDebuggerWaiting() const
{
    // Without a method manager nothing counts as paused, and waitEnded then treats the script as
    // running.
    auto* methods = owner.getMethodManager();
    return methods != nullptr && methods->isDebuggerPaused();
}

void TreskLuaMethodDebuggerPrompt::showRunning()
{
    // The stop is over: its stack, its variables and its line go.
    stackTrace->setData ({});
    // An empty dump clears the rows rather than keeping them: the view wraps it in braces, and {}
    // reads as an object without members.
    variables->setData ({});

    // The name is emptied before releaseLine runs, so a second call finds no stop and releases
    // nothing. The line number keeps its old value, which counts only while the name is set.
    if (pausedMethod.isNotEmpty())
        owner.releaseLine (std::exchange (pausedMethod, {}), pausedLine);
}

juce::String TreskLuaMethodDebuggerPrompt::takePendingCommand()
{
    if (pendingCommands.isEmpty())
        return {};

    // The newest command comes out first: with "over" and then "out" queued, "out" is returned and
    // "over" stays for the next call.
    const auto command = pendingCommands[pendingCommands.size() - 1];
    pendingCommands.remove (pendingCommands.size() - 1);
    return command;
}

void TreskLuaMethodDebuggerPrompt::debuggerOutput (const juce::String& text)
{
    insertOutput (text, juce::Colour (outputColour));

    if (text.contains ("Paused at file"))
        jumpToPause (text);

    // Pieces that carry a start or end marker are shown but not collected. The pieces "::start
    // trace", "A", "B" and "::end" give the stack trace the text "AB". A start marker inside an
    // open block drops what was gathered and begins afresh.
    if (text.contains ("::start trace"))
    {
        blockText.clear();
        blockState = traceBlock;
    }
    else if (text.contains ("::start dumpvar"))
    {
        blockText.clear();
        blockState = dumpvarBlock;
    }
    else
    {
        // This sets the state back to noBlock, so the test below fails and the closing piece stays
        // out of the next block.
        if (text.contains ("::end"))
            finishBlock();

        if (blockState != noBlock)
            blockText += text;
    }
}

void TreskLuaMethodDebuggerPrompt::jumpToPause (const juce::String& report)
{
    // "Paused at file <method> line <n> (...)": the method named as its chunk.
    const auto file = report.fromFirstOccurrenceOf ("Paused at file ", false, false)
                            .upToFirstOccurrenceOf (" ", false, false);
    const int line = report.contains (" line ")
                         ? TreskDebuggerRows::leadingNumber (report.fromFirstOccurrenceOf (" line ", false, false))
                         : 0;

    owner.openMethodAtLine (file, line);
    // Kept so that showRunning can release this line once the stop is over.
    pausedMethod = file;
    pausedLine = line;
}

void TreskLuaMethodDebuggerPrompt::finishBlock()
{
    // Text and state are reset before a view is filled, so the pane has already left the block by
    // then. An end marker with no block open reaches neither view.
    const auto collected = std::exchange (blockText, {});
    const auto state = std::exchange (blockState, noBlock);

    if (state == traceBlock)
        stackTrace->setData (collected);
    else if (state == dumpvarBlock)
        variables->setData (collected);
}

void TreskLuaMethodDebuggerPrompt::buttonClicked (juce::Button* button)
{
    for (int i = 0; i < numButtons; ++i)
    {
        if (button != buttons[(size_t) i].get())
            continue;

        // The loop index doubles as the Button value. Clear acts on the pane alone and needs no
        // waiting debugger, while a button with an empty command does nothing.
        if (i == clearButton)
            output->clear();
        else if (const auto command = getCommandFor ((Button) i); command.isNotEmpty())
            sendCommand (command);

        return;
    }
}

void TreskLuaMethodDebuggerPrompt::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    if (&editor != input.get())
        return;

    const auto command = input->getText();
    sendCommand (command);
    input->clear();
}

void TreskLuaMethodDebuggerPrompt::visibilityChanged()
{
    if (isVisible())
        input->grabKeyboardFocus();
}

void TreskLuaMethodDebuggerPrompt::resized()
{
    const int w = getWidth(), h = getHeight();

    for (int i = 0; i < numButtons; ++i)
        buttons[(size_t) i]->setBounds (i * 40, 0, 32, 32);

    // The order has to match the item numbers given to layout in the constructor, where the
    // resizer bar was made for item 1.
    juce::Component* items[] = { output.get(), resizer.get(), information.get() };
    // The buttons take the top 32 pixels and the input the bottom 18, together the 50 taken off
    // here. A pane 400 high leaves 350 for the middle, and a pane lower than 50 gets 0 instead of
    // a negative height.
    layout.layOutComponents (items, 3, 0, 32, w, juce::jmax (0, h - 50), false, true);

    input->setBounds (0, h - 18, w, 18);
}
