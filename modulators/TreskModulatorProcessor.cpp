#include "modulators/TreskModulatorProcessor.h"

#include "foundation/TreskDialogs.h"
#include "foundation/TreskLog.h"
#include "foundation/TreskIds.h"
#include "foundation/TreskText.h"
#include "lua/TreskLuaManager.h"
#include "lua/TreskLuaMethodManager.h"
#include "manager/TreskManager.h"
#include "modulators/TreskModulator.h"
#include "panel/TreskEvaluationScopes.h"
#include "panel/TreskPanel.h"
#include "panel/TreskPanelProcessorHost.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

namespace
{
    constexpr int controllerDeviceType = 2;

    /** To the nearest, clamped to the int range like truncate. */
    int roundBounded (double v) noexcept
    {
        if (! (v > -2147483648.5 && v < 2147483647.5))
            return TreskModulatorProcessor::truncate (v);

        return juce::roundToInt (v);
    }

    /** Equal to the bit: -0.0 is not 0.0 and a NaN is itself. */
    bool sameBits (double a, double b) noexcept
    {
        return std::memcmp (&a, &b, sizeof (double)) == 0;
    }
}

namespace
{
    /** The batch whose Gathering scope is open on this thread, innermost. */
    thread_local TreskModulatorProcessor::PublishBatch* gatheringPublishBatch = nullptr;

    /** The panel of the PanelQueueScope open on this thread, innermost. */
    thread_local TreskPanel* panelQueueScopePanel = nullptr;
}

#if TRESK_TEST_HOOKS
namespace
{
    std::atomic<TreskModulatorProcessor::MidiValueObserver*> midiValueObserver { nullptr };
}

void TreskModulatorProcessor::setMidiValueObserver (MidiValueObserver* observer) noexcept
{
    midiValueObserver.store (observer);
}
#endif

int TreskModulatorProcessor::truncate (double v) noexcept
{
    if (! (v > -2147483649.0 && v < 2147483648.0))
        return v != v ? 0 : (v < 0 ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max());

    return (int) v;
}

TreskModulatorProcessor::TreskModulatorProcessor (TreskModulator& o)
    : owner (o), ownerPanel (o.getOwnerPanel()),
      mainMessage (*this, TreskIds::midi), controllerMessage (*this, TreskIds::controllerMIDI)
{
}

TreskModulatorProcessor::~TreskModulatorProcessor()
{
    cancelPendingUpdate();

    if (publishQueued.load() && ! PublishBatch::forget (*this))
        ownerPanel.takeQueuedValuePublish (*this);

    if (reverseCounted)
        ownerPanel.reverseMethodAttached (false);
}

//==============================================================================
TreskScriptLock* TreskModulatorProcessor::getScriptLock() const
{
    if (auto* lua = ownerPanel.getLuaManager())
        return &lua->getMethodManager().getLock();

    return nullptr;
}

/** Runs the body under the write lock; when a script method was attached to
    the slot, the script-method lock is taken first, so the method is looked
    at only under the lock its deletion takes. A slot that never had one
    holds no method to look at. A method attached while this thread waited
    for the write lock sends it round again with both. */
template <typename Body>
void TreskModulatorProcessor::writeWithScripts (MethodSlot slot, Body&& body)
{
    bool withScripts = methodAttached[slot].load (std::memory_order_acquire);

    for (;;)
    {
        std::optional<TreskScriptLock::ScopedLockType> scripts;
        if (withScripts)
            if (auto* scriptLock = getScriptLock())
                scripts.emplace (*scriptLock);

        const juce::ScopedWriteLock sl (lock);

        if (! withScripts && methodAttached[slot].load (std::memory_order_relaxed))
        {
            withScripts = true;
            continue;
        }

        body();
        return;
    }
}

juce::uint64 TreskModulatorProcessor::takeArrivalStamp() noexcept
{
    static std::atomic<juce::uint64> counter { 0 };
    return counter.fetch_add (1, std::memory_order_relaxed) + 1;
}

void TreskModulatorProcessor::storeLocked (const TreskModulatorValue& value)
{
    if (value.source != changedByHost)
        ownValueArrival = takeArrivalStamp();

    current = value;
    valueSnapshot.store (value.value, std::memory_order_release);
}

//==============================================================================
void TreskModulatorProcessor::setValueGeneric (const TreskModulatorValue& newValue, bool force, bool mute)
{
    // Read before write: the snapshot holds what was last stored under the
    // write lock, so an equal value (a widget redrawing, a controller
    // resending) costs no lock at all.
    if (! force && newValue.value == valueSnapshot.load (std::memory_order_acquire))
        return;

    bool stored = false;
    double value = 0, min = 0, max = 0;
    const TreskModulator::InUse inUse (owner);   // its forward method may ask for its removal

    writeWithScripts (forwardMethod, [&]
    {
        if (newValue.value == current.value)
        {
            if (! force)
                return;
        }
        else
        {
            storeLocked (newValue);
            stored = true;
            value = current.value;
            min = minimum;
            max = maximum;
        }

        if (! mute)
            sendLocked();

        publishLater();
    });

    if (stored)
        notifyHost (value, min, max);
}

void TreskModulatorProcessor::sendMidiMessage()
{
    const TreskModulator::InUse inUse (owner);
    writeWithScripts (forwardMethod, [this] { sendLocked(); });
}

void TreskModulatorProcessor::sendLocked()
{
    if (mainMessage.getMidiMessageType() == None)
        return;

    const bool restoring = owner.getRestoreState();
    mainMessage.setValue (valueForMidi (truncate (current.value)));

    if (restoring || muted)
        return;

    ownerPanel.sendMidi (mainMessage, -1.0);
}

//==============================================================================
double TreskModulatorProcessor::evaluate (const juce::Expression& expression, bool valid, double fallback,
                                          const char* logPrefix) const
{
    if (! valid)
        return fallback;

    juce::String error;
    const double result = expression.evaluate (*this, error);

    if (error.isNotEmpty())
        TreskLog::log (juce::String (logPrefix) + error, TreskLog::Error);

    return result;
}

int TreskModulatorProcessor::valueForMidi (int value)
{
    int result;

    if (valueMapInUse)
    {
        const int mapped = valueMap.getMappedValue (value);
        result = forwardValid ? truncate (evaluate (forwardExpression, true, mapped, "TreskModulatorProcessor::evaluateForward "))
                              : mapped;
    }
    else
    {
        result = truncate (evaluate (forwardExpression, forwardValid, value, "TreskModulatorProcessor::evaluateForward "));
    }

    if (auto* method = methods[forwardMethod].get())
        if (method->isValid())
            if (auto* lua = ownerPanel.getLuaManager())
                result = lua->getMethodManager().callWithResult (method, &owner, result);

    return result;
}

int TreskModulatorProcessor::getValueForMidiMessage (int value)
{
    int result = 0;
    writeWithScripts (forwardMethod, [&] { result = valueForMidi (value); });
    return result;
}

int TreskModulatorProcessor::midiToValue (TreskMidiMessage& message)
{
    const int midiValue = message.getValue();
    int result = truncate (evaluate (reverseExpression, reverseValid, midiValue, "TreskModulatorProcessor::evaluateReverse "));

    if (valueMapInUse)
    {
        const int index = valueMap.getIndexForValue (result);
        result = index >= 0 ? index : truncate (current.value);
    }

    if (auto* method = methods[reverseMethod].get())
    {
        if (method->isValid())
        {
            if (auto* lua = ownerPanel.getLuaManager())
                result = lua->getMethodManager().callWithResult (method, &owner, message, result);
        }
    }

    return result;
}

//==============================================================================
void TreskModulatorProcessor::setValueFromMIDI (const TreskMidiMessage& received, int sourceDeviceType)
{
    writeWithScripts (reverseMethod, [&]
    {
        auto& target = sourceDeviceType == controllerDeviceType ? controllerMessage : mainMessage;
        mergeMidiData (received, target);

        const int n = midiToValue (target);

        if ((double) n == current.value)
            return;

        // With a value map the value is a position in it.
        const bool inRange = valueMapInUse ? (n >= 0 && n <= valueMap.getNonMappedMax())
                                           : ((double) n >= minimum && (double) n <= maximum);
        if (! inRange)
            return;

        storeLocked ({ (double) n, changedByMidiIn });

       #if TRESK_TEST_HOOKS
        if (auto* observer = midiValueObserver.load (std::memory_order_acquire))
            observer->midiValueStored (*this, current.value);
       #endif

        notifyHost (current.value, minimum, maximum);
        publishWithPanel();
    });
}

void TreskModulatorProcessor::prefetchForMidi() const noexcept
{
    // The fields a received value touches lie in front of the lock.
    const auto* from = reinterpret_cast<const char*> (methodAttached);
    const auto* to = reinterpret_cast<const char*> (&lock) + sizeof (lock);

    for (auto* line = from; line < to; line += 64)
        __builtin_prefetch (line, 1);
}

void TreskModulatorProcessor::setValueFromHost (float normalised)
{
    setValueFromHost (normalised, takeArrivalStamp());
}

void TreskModulatorProcessor::setValueFromHost (float normalised, juce::uint64 arrival)
{
    double min, max;
    {
        const juce::ScopedReadLock sl (lock);
        min = minimum;
        max = maximum;
    }

    // Mapped in single precision, as hosts hand it over, where float holds it.
    const double mapped = min + (max - min) * (double) normalised;
    const int value = roundBounded (std::abs (mapped) <= (double) std::numeric_limits<float>::max() ? (double) (float) mapped
                                                                                                       : mapped);

    {
        const juce::ScopedReadLock sl (lock);
        if (value == roundBounded (current.value))
            return;
    }

    bool stored = false;

    writeWithScripts (forwardMethod, [&]
    {
        // A script, the user or MIDI set a value after the host's change
        // arrived: that one is newer.
        if (arrival < ownValueArrival)
            return;

        storeLocked ({ (double) value, changedByHost });
        stored = true;
        sendLocked();
    });

    if (stored)
        publishLater();
}

void TreskModulatorProcessor::setParameterNotifyingHost()
{
    double value, min, max;
    {
        const juce::ScopedReadLock sl (lock);
        value = current.value;
        min = minimum;
        max = maximum;
    }

    notifyHost (value, min, max);
}

void TreskModulatorProcessor::notifyHost (double value, double min, double max)
{
    // Another modulator under the same number (a second copy of the panel)
    // is the host's parameter there: what the host reads of it is that one's.
    const int index = vstIndexMirror.load();
    if (index < 0 || ! exportedMirror.load() || ! hostParameterMirror.load())
        return;

    auto* host = ownerPanel.getOwner().getProcessorHost();
    if (host == nullptr)
        return;

    const float normalised = max > min ? (float) ((value - min) / (max - min)) : 0.0f;
    host->notifyHostOfParameter (index, normalised);
}

//==============================================================================
void TreskModulatorProcessor::publishLater()
{
    if (panelQueueScopePanel == &ownerPanel)
    {
        publishWithPanel();
        return;
    }

    // A value stored before the update clears the flag is read by it.
    if (publishPending.exchange (true))
        return;

    triggerAsyncUpdate();

    if (! juce::AsyncUpdater::isUpdatePending())
        publishPending = false;
}

void TreskModulatorProcessor::publishWithPanel()
{
    if (publishPending.exchange (true))
        return;

    publishQueued = true;

    if (auto* batch = gatheringPublishBatch; batch != nullptr && &batch->panel == &ownerPanel)
        batch->waiting.push_back (this);
    else
        ownerPanel.queueValuePublish (*this);
}

//==============================================================================
TreskModulatorProcessor::PanelQueueScope::PanelQueueScope (TreskPanel& panel) : outer (panelQueueScopePanel)
{
    panelQueueScopePanel = &panel;
}

TreskModulatorProcessor::PanelQueueScope::~PanelQueueScope()
{
    panelQueueScopePanel = outer;
}

//==============================================================================
TreskModulatorProcessor::PublishBatch::PublishBatch (TreskPanel& p) : panel (p)
{
    waiting.reserve (256);
}

TreskModulatorProcessor::PublishBatch::~PublishBatch()
{
    jassert (waiting.empty());
}

void TreskModulatorProcessor::PublishBatch::handOver()
{
    if (waiting.empty())
        return;

    panel.queueValuePublishes (waiting);
    waiting.clear();
}

void TreskModulatorProcessor::PublishBatch::handOverGathering()
{
    if (auto* batch = gatheringPublishBatch)
        batch->handOver();
}

bool TreskModulatorProcessor::PublishBatch::forget (TreskModulatorProcessor& processor)
{
    // Only this thread's batches can hold it: a batch hands over before the
    // lock that guards its modulators is released.
    auto* batch = gatheringPublishBatch;
    if (batch == nullptr)
        return false;

    auto& list = batch->waiting;
    const auto found = std::find (list.begin(), list.end(), &processor);
    if (found == list.end())
        return false;

    list.erase (found);
    return true;
}

TreskModulatorProcessor::PublishBatch::Gathering::Gathering (PublishBatch& b)
    : batch (b), outer (gatheringPublishBatch)
{
    // A batch of an outer scope hands over first, so values keep their order.
    if (outer != nullptr)
        outer->handOver();

    gatheringPublishBatch = &batch;
}

TreskModulatorProcessor::PublishBatch::Gathering::~Gathering()
{
    batch.handOver();
    gatheringPublishBatch = outer;
}

void TreskModulatorProcessor::handleUpdateNowIfNeeded()
{
    if (publishQueued.load() && ownerPanel.takeQueuedValuePublish (*this))
    {
        handleAsyncUpdate();
        return;
    }

    juce::AsyncUpdater::handleUpdateNowIfNeeded();
}

void TreskModulatorProcessor::handleAsyncUpdate()
{
    publishQueued = false;
    publishPending = false;

    TreskModulatorValue published;
    bool linked;
    int index;

    {
        const juce::ScopedReadLock sl (lock);
        published = current;
        linked = linkedToGlobal;
        index = globalIndex;
    }

    // Published outside the lock: the handler's links, the widget and the
    // panel's script run there, and two processors' locks are never held at
    // once. An equal value would not be announced, so it is dropped first;
    // that is value traffic, not an edit, and leaves no undo step.
    auto& tree = owner.getObjectTree();
    if (auto* held = tree.getPropertyPointer (TreskIds::modulatorValue); held != nullptr && (double) *held == published.value)
        tree.removeProperty (TreskIds::modulatorValue, nullptr);

    const double rounded = std::round (published.value * 10000.0) / 10000.0;   // the double nearest to four decimals
    owner.setProperty (TreskIds::modulatorValue, rounded, false);

    callValueChangeMethod (published);

    if (linked)
        ownerPanel.setGlobalVariable (index, truncate (published.value), TreskPanel::fromValueTraffic);
}

void TreskModulatorProcessor::callValueChangeMethod (const TreskModulatorValue& published)
{
    auto* method = getMethod (valueChangeMethod);
    if (method == nullptr)
        return;

    auto& panel = ownerPanel;
    const bool warnInBootstrap = (bool) panel.getOwner().getManagerTree().getProperty (TreskIds::treskWarningInBootstrapState, false);

    if (panel.getRestoreState())
        return;

    if (! warnInBootstrap && (panel.getBootstrapState() || published.source == changedByProgram))
        return;

    if (method->isValid())
    {
        if (auto* lua = panel.getLuaManager())
            lua->getMethodManager().call (method, &owner, published.value, published.source);
        return;
    }

    const juce::String text = owner.getName() + "\n" + (warnInBootstrap ? "" : " ")
                            + "LUA script not valid: luaModulatorValueChange";
    TreskDialogs::get().showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Callback error", text, "OK");
}

//==============================================================================
// The setters below run on the message thread, the only one that writes
// these fields: it may compare them without the lock, and an unchanged
// setting costs no writer.
void TreskModulatorProcessor::setLinkedToGlobal (bool linked, int index)
{
    if (linked == linkedToGlobal && index == globalIndex)
        return;

    const juce::ScopedWriteLock sl (lock);
    linkedToGlobal = linked;
    globalIndex = index;
}

bool TreskModulatorProcessor::isLinkedToGlobal() const
{
    const juce::ScopedReadLock sl (lock);
    return linkedToGlobal;
}

int TreskModulatorProcessor::getGlobalIndex() const
{
    const juce::ScopedReadLock sl (lock);
    return globalIndex;
}

void TreskModulatorProcessor::setMaximum (double max)
{
    if (sameBits (max, maximum))
        return;

    const juce::ScopedWriteLock sl (lock);
    maximum = max;
    maximumSnapshot.store (max, std::memory_order_relaxed);
}

void TreskModulatorProcessor::setMinimum (double min)
{
    if (sameBits (min, minimum))
        return;

    const juce::ScopedWriteLock sl (lock);
    minimum = min;
    minimumSnapshot.store (min, std::memory_order_relaxed);
}

void TreskModulatorProcessor::setMuted (bool shouldMute)
{
    if (shouldMute == muted)
        return;

    const juce::ScopedWriteLock sl (lock);
    muted = shouldMute;
}

bool TreskModulatorProcessor::isMuted() const
{
    const juce::ScopedReadLock sl (lock);
    return muted;
}

juce::String TreskModulatorProcessor::checkExpressionLimits (const juce::String& text)
{
    if (text.getNumBytesAsUTF8() > (size_t) maxExpressionLength)
        return "longer than " + juce::String (maxExpressionLength) + " characters";

    // Each bracket, and each sign in front of an operand, is one level of the
    // parser. A sign counts until the bracket it stands in is closed: more
    // than the parser needs, never less.
    const auto* p = text.toRawUTF8();
    std::vector<int> signsInBracket { 0 };
    int depth = 0;
    bool operandExpected = true;
    char previous = 0;

    while (*p != 0)
    {
        const char c = *p;

        if (c >= '0' && c <= '9')
        {
            const char* start = p;
            while (*p >= '0' && *p <= '9')
                ++p;

            // Leading zeros of an exponent are skipped by the reader, the rest overflow it.
            const char* significant = start;
            const bool exponent = (previous == 'e' || previous == 'E' || previous == '+' || previous == '-');
            if (exponent)
                while (significant < p - 1 && *significant == '0')
                    ++significant;

            if (p - start > maxNumberDigits || (exponent && p - significant > 9))
                return "a number with too many digits";

            previous = p[-1];
            operandExpected = false;
            continue;
        }

        if (c == '(')
        {
            signsInBracket.push_back (0);
            ++depth;
            operandExpected = true;
        }
        else if (c == ')')
        {
            depth -= signsInBracket.back() + (signsInBracket.size() > 1 ? 1 : 0);
            if (signsInBracket.size() > 1)
                signsInBracket.pop_back();
            else
                signsInBracket.back() = 0;
            operandExpected = false;
        }
        else if ((c == '-' || c == '+' || c == '!') && operandExpected)
        {
            ++signsInBracket.back();
            ++depth;
        }
        else if (c == '-' || c == '+' || c == '*' || c == '/' || c == ',' || c == '!')
        {
            operandExpected = true;
        }
        else if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
        {
            operandExpected = false;
        }

        if (depth > maxExpressionDepth)
            return "nested deeper than " + juce::String (maxExpressionDepth) + " levels";

        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            previous = c;
        ++p;
    }

    return {};
}

namespace
{
    void parseExpression (const juce::String& input, const char* identity, const char* logPrefix,
                          const juce::String& modulatorName, juce::Expression& expression, bool& valid)
    {
        const auto text = TreskText::valid (input);

        if (text.isEmpty() || text == identity)
        {
            valid = false;
            return;
        }

        const auto refused = TreskModulatorProcessor::checkExpressionLimits (text);
        if (refused.isNotEmpty())
        {
            // The modulator works on without the expression.
            expression = juce::Expression();
            valid = false;
            TreskLog::log (juce::String (logPrefix) + "expression of modulator \"" + TreskText::forDisplay (modulatorName)
                               + "\" refused: " + refused,
                           TreskLog::Warn);
            return;
        }

        juce::String error;
        expression = juce::Expression (text, error);
        valid = error.isEmpty();

        if (! valid)
            TreskLog::log (juce::String (logPrefix) + "parse error: " + error, TreskLog::Error);
    }
}

void TreskModulatorProcessor::setForwardExpression (const juce::String& text)
{
    // The identity text switches the expression off: nothing to do when it is.
    if (! forwardValid && text == "modulatorValue")
        return;

    const auto name = owner.getName();
    const juce::ScopedWriteLock sl (lock);
    parseExpression (text, "modulatorValue", "TreskModulatorProcessor::setForwardExpression ", name,
                     forwardExpression, forwardValid);
}

void TreskModulatorProcessor::setReverseExpression (const juce::String& text)
{
    if (! reverseValid && text == "midiValue")
        return;

    const auto name = owner.getName();
    const juce::ScopedWriteLock sl (lock);
    parseExpression (text, "midiValue", "TreskModulatorProcessor::setReverseExpression ", name,
                     reverseExpression, reverseValid);
}

//==============================================================================
TreskValueMap& TreskModulatorProcessor::setValueMap (const juce::String& text)
{
    int entries;
    {
        const juce::ScopedWriteLock sl (lock);
        valueMap.parseString (text);
        valueMapInUse = true;
        entries = valueMap.getMap().size();
    }

    owner.setProperty (TreskIds::modulatorMax, entries - 1, false);
    owner.setProperty (TreskIds::modulatorMin, 0, false);
    return valueMap;
}

void TreskModulatorProcessor::setValueMapCopy (const TreskValueMap& other)
{
    int entries;
    {
        const juce::ScopedWriteLock sl (lock);
        valueMap.copyFrom (other);
        valueMapInUse = true;
        entries = valueMap.getMap().size();
    }

    owner.setProperty (TreskIds::modulatorMax, entries - 1, false);
    owner.setProperty (TreskIds::modulatorMin, 0, false);
}

bool TreskModulatorProcessor::isValueMapInUse() const
{
    const juce::ScopedReadLock sl (lock);
    return valueMapInUse;
}

double TreskModulatorProcessor::getValueMapped() const
{
    const juce::ScopedReadLock sl (lock);
    return valueMap.getMappedValue (truncate (current.value));
}

//==============================================================================
TreskModulatorValue TreskModulatorProcessor::getCurrent() const
{
    const juce::ScopedReadLock sl (lock);
    return current;
}

double TreskModulatorProcessor::getValue() const
{
    const juce::ScopedReadLock sl (lock);
    return current.value;
}

double TreskModulatorProcessor::getMaximum() const
{
    const juce::ScopedReadLock sl (lock);
    return maximum;
}

double TreskModulatorProcessor::getMinimum() const
{
    const juce::ScopedReadLock sl (lock);
    return minimum;
}

void TreskModulatorProcessor::setMethod (MethodSlot slot, const juce::String& name)
{
    if (name.isEmpty())
        return;

    attachMethod (slot, findMethod (name));
}

TreskLuaMethod* TreskModulatorProcessor::findMethod (const juce::String& name) const
{
    if (auto* lua = ownerPanel.getLuaManager())
        return lua->getMethodManager().getMethod (name);

    return nullptr;
}

void TreskModulatorProcessor::attachMethod (MethodSlot slot, TreskLuaMethod* method)
{
    // Nothing attached and nothing to attach (a new modulator's "-- None").
    if (method == nullptr && methods[slot] == nullptr && ! methodAttached[slot].load (std::memory_order_relaxed)
        && (slot != reverseMethod || ! reverseCounted))
        return;

    // The input threads take the script-method lock before their own while
    // the panel counts a reverse method: it counts one before it is attached
    // and until it is detached. Counting waits for a pass in progress, so
    // it happens outside this lock.
    const bool recount = slot == reverseMethod && reverseCounted != (method != nullptr);

    if (recount && method != nullptr)
    {
        reverseCounted = true;
        ownerPanel.reverseMethodAttached (true);
    }

    {
        const juce::ScopedWriteLock sl (lock);
        methods[slot] = method;
        methodAttached[slot].store (method != nullptr, std::memory_order_release);
    }

    if (recount && method == nullptr)
    {
        reverseCounted = false;
        ownerPanel.reverseMethodAttached (false);
    }
}

TreskLuaMethod* TreskModulatorProcessor::getMethod (MethodSlot slot) const
{
    const juce::ScopedReadLock sl (lock);
    return methods[slot].get();
}

//==============================================================================
// The symbols read the fields directly: evaluation runs under the lock.
juce::Expression TreskModulatorProcessor::getSymbolValue (const juce::String& symbol) const
{
    if (symbol == "modulatorValue")       return juce::Expression (current.value);
    if (symbol == "modulatorMappedValue") return juce::Expression ((double) valueMap.getMappedValue (truncate (current.value)));
    if (symbol == "modulatorMax")         return juce::Expression (maximum);
    if (symbol == "modulatorMin")         return juce::Expression (minimum);
    if (symbol == "modulatorMappedMax")   return juce::Expression ((double) valueMap.getMappedMax());
    if (symbol == "modulatorMappedMin")   return juce::Expression ((double) valueMap.getMappedMin());
    if (symbol == "vstIndex")             return juce::Expression ((double) vstIndexMirror.load());
    // Reading the message's value changes nothing; the message's getter is
    // not const because a SysEx value asks the owner's processor.
    if (symbol == "midiValue")            return juce::Expression ((double) const_cast<TreskOwnedMidiMessage&> (mainMessage).getValue());
    if (symbol == "midiNumber")           return juce::Expression ((double) mainMessage.getNumber());

    return juce::Expression (1.0);
}

double TreskModulatorProcessor::evaluateFunction (const juce::String& functionName, const double* parameters,
                                                  int numParameters) const
{
    return TRESK::expr (ownerPanel, functionName, parameters, numParameters);
}

void TreskModulatorProcessor::visitRelativeScope (const juce::String& scopeName, Visitor& visitor) const
{
    auto& panel = ownerPanel;

    if (scopeName == "panel")
        visitor.visit (panel.getPanelEvaluationScope());
    else if (scopeName == "global")
        visitor.visit (panel.getGlobalEvaluationScope());
}

//==============================================================================
int TreskModulatorProcessor::getOwnedMidiMessageChannel()
{
    return ownerPanel.getOwnedMidiMessageChannel();
}

TreskSysexProcessor* TreskModulatorProcessor::getSysexProcessor()
{
    return ownerPanel.getSysexProcessor();
}

juce::Array<int, juce::CriticalSection>& TreskModulatorProcessor::getGlobalVariables()
{
    return ownerPanel.getGlobalVariables();
}
