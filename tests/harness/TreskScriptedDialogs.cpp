/*
 * Answers dialog requests without showing anything. The request methods append a Record to
 * records, some then run a test's hook, and those that need a reply take it from the front of a
 * queue, or use a fallback when that queue is empty. Boxes, questions, menus and modal components
 * share the one queue answers, so a test must fill it in the order the requests will come; files,
 * file sets, texts and list choices have their own. Content handed over for good stays in launched
 * or callOuts until it is closed.
 */
#include "TreskScriptedDialogs.h"

TreskScriptedDialogs& TreskScriptedDialogs::get()
{
    // Needs scripted dialogs to be installed, as TreskScriptedSeams does; for any other type the
    // cast gives null, which jassert reports in debug builds.
    auto* scripted = dynamic_cast<TreskScriptedDialogs*> (&TreskDialogs::get());
    jassert (scripted != nullptr);
    return *scripted;
}

int TreskScriptedDialogs::count (const juce::String& kind) const
{
    // The whole kind must match, so counting "open" leaves out "openMultiple".
    return (int) std::count_if (records.begin(), records.end(), [&] (const Record& r) { return r.kind == kind; });
}

int TreskScriptedDialogs::nextAnswer (int fallback)
{
    // With 2 and 1 queued, three calls give 2, 1 and then the fallback. The test must come first,
    // because front() on an empty deque is undefined.
    if (answers.empty())
        return fallback;

    const int a = answers.front();
    answers.pop_front();
    return a;
}

juce::File TreskScriptedDialogs::nextFile()
{
    if (files.empty())
        return {};

    // Copied out, since pop_front destroys the element that front() refers to.
    auto f = files.front();
    files.pop_front();
    return f;
}

void TreskScriptedDialogs::showMessageBoxAsync (Icon icon, const juce::String& title, const juce::String& message,
                                                const juce::String& buttonText)
{
    // The braces fill Record in the order its fields are declared, so a field inserted among the
    // first ones would shift these values. The icon stands far down the struct and is set by name
    // afterwards.
    records.push_back ({ "async", title, message, { buttonText }, {} });
    records.back().icon = icon;
}

int TreskScriptedDialogs::showModalBox (Icon icon, const juce::String& title, const juce::String& message,
                                        const juce::StringArray& buttons, const juce::String& textBlock)
{
    records.push_back ({ "modal", title, message, buttons, textBlock });
    records.back().icon = icon;
    // A copy, because the hook may open another dialog, and the growing vector could then move the
    // element a reference points to.
    const auto record = records.back();

    // Runs before the answer is taken, so the hook can still queue one for this box. A box opened
    // inside the hook takes its answer first.
    if (onModal)
        onModal (record);

    return nextAnswer (1);
}

bool TreskScriptedDialogs::showOkCancelBox (Icon icon, const juce::String& title, const juce::String& message,
                                            const juce::String& okText, const juce::String& cancelText)
{
    records.push_back ({ "okCancel", title, message, { okText, cancelText }, {} });
    records.back().icon = icon;
    // Only 1 means OK: a queued 0 or 2, or an empty queue, gives false.
    return nextAnswer (0) == 1;
}

void TreskScriptedDialogs::showOkCancelBoxAsync (Icon icon, const juce::String& title, const juce::String& message,
                                                 std::function<void (bool)> onAnswer)
{
    records.push_back ({ "okCancelAsync", title, message, { "OK", "Cancel" }, {} });
    records.back().icon = icon;
    // Taken even when there is no callback, and before it runs, so a dialog opened from onAnswer
    // gets the next answer in the queue. The callback has finished by the time this method
    // returns.
    const bool ok = nextAnswer (0) == 1;

    if (onAnswer)
        onAnswer (ok);
}

bool TreskScriptedDialogs::showYesNoBox (Icon, const juce::String& title, const juce::String& message)
{
    records.push_back ({ "yesNo", title, message, { "Yes", "No" }, {} });
    return nextAnswer (0) == 1;
}

int TreskScriptedDialogs::showLicenseBox (const juce::String& title, const juce::String& message,
                                          const juce::String& licenseText)
{
    records.push_back ({ "license", title, message, { "Yes", "No" }, licenseText });
    // Reduces the reply to 1 or 0, so a queued 2 counts as No.
    return nextAnswer (0) == 1 ? 1 : 0;
}

TreskDialogs::SaveChoice TreskScriptedDialogs::showSaveDiscardCancelBox (Icon, const juce::String& title,
                                                                         const juce::String& message)
{
    records.push_back ({ "saveDiscardCancel", title, message, { "Save", "Discard", "Cancel" }, {} });
    // The number is cast as it stands, so tests must queue values of SaveChoice.
    return (SaveChoice) nextAnswer (cancel);
}

TreskDialogs::TextAnswer TreskScriptedDialogs::showTextQuestion (Icon icon, const juce::String& title,
                                                                  const juce::String& message,
                                                                  const juce::String& fieldName,
                                                                  const juce::String& fieldLabel,
                                                                  const juce::String& initialText,
                                                                  const juce::StringArray& buttons,
                                                                  const Choices& choiceList, bool passwordField,
                                                                  bool keyShortcuts)
{
    Record r;
    r.kind = "text";
    r.icon = icon;
    r.passwordField = passwordField;
    r.keyShortcuts = keyShortcuts;
    r.title = title;
    r.message = message;
    r.buttons = buttons;
    r.fieldName = fieldName;
    r.fieldLabel = fieldLabel;
    r.initialText = initialText;
    r.choiceName = choiceList.name;
    r.choiceLabel = choiceList.label;
    r.choiceItems = choiceList.items;
    records.push_back (r);

    if (onModal)
        onModal (records.back());

    TextAnswer answer;
    answer.result = nextAnswer (0);

    // A text is used up whatever the result is, so a cancelled question also takes one from the
    // queue.
    if (texts.empty())
    {
        answer.text = initialText;
    }
    else
    {
        answer.text = texts.front();
        texts.pop_front();
    }

    // A question without a list leaves choices untouched, so tests queue indices only for
    // questions that have one.
    if (! choiceList.items.isEmpty())
    {
        answer.choice = 0;
        // This is the member queue. The parameter is called choiceList here because the header's
        // name for it, choices, would hide the queue.
        if (! choices.empty())
        {
            answer.choice = choices.front();
            choices.pop_front();
        }
    }

    return answer;
}

juce::File TreskScriptedDialogs::browseForFileToOpen (const juce::String& title, const juce::File& initial,
                                                      const juce::String& patterns, bool useNativeDialog)
{
    // The empty braces stand for message, buttons and textBlock, so that initial and patterns land
    // in their own fields.
    records.push_back ({ "open", title, {}, {}, {}, initial, patterns });
    records.back().nativeDialog = useNativeDialog;
    const auto record = records.back();

    // Of the four file choosers only this one runs the hook, which can still add the file to be
    // returned.
    if (onModal)
        onModal (record);

    return nextFile();
}

juce::File TreskScriptedDialogs::browseForFileToSave (const juce::String& title, const juce::File& initial,
                                                      const juce::String& patterns, bool warnAboutOverwriting,
                                                      bool useNativeDialog)
{
    records.push_back ({ "save", title, {}, {}, {}, initial, patterns });
    records.back().nativeDialog = useNativeDialog;
    records.back().warnAboutOverwriting = warnAboutOverwriting;
    return nextFile();
}

juce::File TreskScriptedDialogs::browseForDirectory (const juce::String& title, const juce::File& initial,
                                                     bool useNativeDialog)
{
    records.push_back ({ "directory", title, {}, {}, {}, initial });
    records.back().nativeDialog = useNativeDialog;
    return nextFile();
}

juce::Array<juce::File> TreskScriptedDialogs::browseForMultipleFilesToOpen (const juce::String& title,
                                                                          const juce::File& initial,
                                                                          const juce::String& patterns,
                                                                          bool useNativeDialog)
{
    records.push_back ({ "openMultiple", title, {}, {}, {}, initial, patterns });
    records.back().nativeDialog = useNativeDialog;

    // This chooser never draws on files, so queued single files stay for the other choosers.
    if (fileSets.empty())
        return {};

    auto set = fileSets.front();
    fileSets.pop_front();
    return set;
}

std::function<void()> TreskScriptedDialogs::launchAsyncComponent (const juce::String& title,
                                                                  std::unique_ptr<juce::Component> content,
                                                                  juce::Component*, juce::Colour)
{
    Record r;
    r.kind = "asyncComponent";
    r.title = title;
    // The size has to be read before content is moved away below; a null content is recorded as 0
    // × 0.
    if (content != nullptr)
        r.componentSize = { content->getWidth(), content->getHeight() };
    records.push_back (r);

    // A content still alive is still kept here, and so are these dialogs.
    juce::Component::SafePointer<juce::Component> shown (content.get());
    launched.push_back (std::move (content));

    return [this, shown]
    {
        // The pointer turns null once the content is deleted, so a second call, or one made after
        // a test has cleared launched, does nothing.
        if (shown == nullptr)
            return;

        // Searched by address, since closing an earlier window shifts the positions. Erasing the
        // owning pointer deletes the content.
        const auto found = std::find_if (launched.begin(), launched.end(),
                                         [&shown] (const auto& c) { return c.get() == shown.getComponent(); });
        if (found != launched.end())
            launched.erase (found);
    };
}

int TreskScriptedDialogs::showPopupMenu (const juce::PopupMenu& menu, const juce::PopupMenu::Options& options)
{
    Record r;
    r.kind = "menu";
    r.menuVisibleItem = options.getItemThatMustBeVisible();
    r.menuMinimumWidth = options.getMinimumWidth();
    r.menuColumns = options.getMaximumNumColumns();
    r.menuItemHeight = options.getStandardItemHeight();
    r.menuTarget = options.getTargetComponent();
    // The iterator does not enter submenus by default, so a submenu adds only its own title.
    for (juce::PopupMenu::MenuItemIterator items (menu); items.next();)
        r.menuItems.add (items.getItem().text);
    records.push_back (r);
    // Kept before the hook runs, so onMenu can look through lastMenu and queue the ID of the item
    // to choose.
    lastMenu = menu;

    if (onMenu)
        onMenu (records.back());

    return nextAnswer (0);
}

int TreskScriptedDialogs::showModalComponent (const juce::String& title, juce::Component* component, bool resizable,
                                              juce::Component* componentToCentreAround, juce::Colour background)
{
    Record r;
    r.kind = "component";
    r.title = title;
    if (component != nullptr)
        r.componentSize = { component->getWidth(), component->getHeight() };
    r.resizable = resizable;
    r.centreAround = componentToCentreAround;
    r.background = background;
    r.component = component;
    records.push_back (r);

    // The hook can drive the live component and queue its answer here. It gets the local r, which
    // stays valid however much records grows.
    if (onModal)
        onModal (r);

    return nextAnswer (0);
}

void TreskScriptedDialogs::showCallOutBox (std::unique_ptr<juce::Component> content, juce::Rectangle<int> screenArea)
{
    Record r;
    r.kind = "callOut";
    if (content != nullptr)
        r.componentSize = { content->getWidth(), content->getHeight() };
    r.screenArea = screenArea;
    records.push_back (r);
    callOuts.push_back (std::move (content));
}

bool TreskScriptedDialogs::dismissCallOut()
{
    if (callOuts.empty())
        return false;

    // showCallOutBox appends, so the last entry is the newest; removing it deletes the content.
    callOuts.pop_back();
    return true;
}

// Lists itself in the dialogs' progressWindows from construction to destruction and logs each step
// under its title. It holds a reference to the dialogs, so it must be destroyed before they are.
class TreskScriptedProgressWindow : public TreskDialogs::ProgressWindow
{
public:
    TreskScriptedProgressWindow (TreskScriptedDialogs& d, const juce::String& t) : dialogs (d), title (t)
    {
        dialogs.progressWindows.push_back (this);
    }

    ~TreskScriptedProgressWindow() override
    {
        record ("progressDelete");
        auto& list = dialogs.progressWindows;
        // Removed by address, because windows need not be destroyed in the order they were made.
        list.erase (std::remove (list.begin(), list.end(), this), list.end());
    }

    void showModal() override { record ("progressShow"); }
    void endModal (int) override { record ("progressEnd"); }
    void hide() override { record ("progressHide"); }

private:
    void record (const juce::String& kind)
    {
        TreskScriptedDialogs::Record r;
        r.kind = kind;
        r.title = title;
        dialogs.records.push_back (r);
    }

    TreskScriptedDialogs& dialogs;
    juce::String title;
};

std::unique_ptr<TreskDialogs::ProgressWindow> TreskScriptedDialogs::createProgressWindow (const juce::String& title,
                                                                                         const juce::String& message,
                                                                                         const juce::String& buttonText,
                                                                                         double&)
{
    Record r;
    r.kind = "progressCreate";
    r.title = title;
    r.message = message;
    r.buttons.add (buttonText);
    records.push_back (r);
    // The window registers its own address, which stays the same when the unique_ptr is passed on
    // to the caller.
    return std::make_unique<TreskScriptedProgressWindow> (*this, title);
}

bool TreskScriptedDialogs::pressProgressButton()
{
    if (progressWindows.empty())
        return false;

    auto* window = progressWindows.back();
    // A window without a callback still counts as pressed; the result only tells whether there was
    // a window.
    if (window->onButton)
        window->onButton();
    return true;
}
