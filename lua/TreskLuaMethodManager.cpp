#include "lua/TreskLuaMethodManager.h"

#include "app/TreskLog.h"
#include "foundation/TreskIds.h"
#include "lua/TreskLuaManager.h"

namespace
{
    juce::var pointerVar (const void* p) { return juce::var ((juce::int64) (juce::pointer_sized_int) p); }
}

TreskLuaMethodManager::TreskLuaMethodManager (TreskLuaManager& o)
    : owner (o), methodsTree (TreskIds::luaManagerMethods)
{
}

TreskLuaMethodManager::~TreskLuaMethodManager()
{
    const juce::ScopedLock sl (methodLock);
    methods.clear();
}

TreskLuaMethod* TreskLuaMethodManager::getMethod (const juce::String& name) const
{
    const juce::ScopedLock sl (methodLock);

    for (auto* m : methods)
        if (m->getName() == name)
            return m;

    return nullptr;
}

TreskLuaMethod* TreskLuaMethodManager::addMethod (const juce::String& name)
{
    const juce::ScopedLock sl (methodLock);

    if (auto* existing = getMethod (name))
        return existing;

    auto* method = methods.add (new TreskLuaMethod (name));
    methodsTree.appendChild (method->getMethodTree(), nullptr);
    return method;
}

void TreskLuaMethodManager::removeMethod (const juce::String& name)
{
    const juce::ScopedLock sl (methodLock);

    if (auto* m = getMethod (name))
    {
        methodsTree.removeChild (m->getMethodTree(), nullptr);
        methods.removeObject (m);
    }
}

bool TreskLuaMethodManager::scriptingEnabled() const
{
    return ! owner.isLuaDisabled();
}

juce::var TreskLuaMethodManager::dispatch (TreskLuaMethod* method, const juce::Array<juce::var>& arguments)
{
    if (method == nullptr || ! scriptingEnabled())
        return {};

    const juce::ScopedLock sl (methodLock);

    if (traceCalls.load())
        TreskLog::log ("TreskLuaMethodManager::call " + method->getName(), TreskLog::Info);

    if (! method->isValid())
        return {};

    if (callObserver)
        return callObserver (method, arguments);

    return {};
}

void TreskLuaMethodManager::call (TreskLuaMethod* m)                         { dispatch (m, {}); }
void TreskLuaMethodManager::call (TreskLuaMethod* m, double v)               { dispatch (m, { v }); }
void TreskLuaMethodManager::call (TreskLuaMethod* m, const juce::String& t)  { dispatch (m, { t }); }
void TreskLuaMethodManager::call (TreskLuaMethod* m, int a, int b)           { dispatch (m, { a, b }); }
void TreskLuaMethodManager::call (TreskLuaMethod* m, int a, int b, int c)    { dispatch (m, { a, b, c }); }

void TreskLuaMethodManager::call (TreskLuaMethod* m, double v, const juce::File& f)
{
    dispatch (m, { v, f.getFullPathName() });
}

void TreskLuaMethodManager::call (TreskLuaMethod* m, const juce::ValueTree& tree)
{
    dispatch (m, { tree.toXmlString() });
}

void TreskLuaMethodManager::call (TreskLuaMethod* m, TreskMidiMessage* message)
{
    dispatch (m, { pointerVar (message) });
}

void TreskLuaMethodManager::call (TreskLuaMethod* m, const juce::MidiBuffer& buffer)
{
    dispatch (m, { buffer.getNumEvents() });
}

void TreskLuaMethodManager::call (TreskLuaMethod* m, TreskModulator* modulator, int value)
{
    dispatch (m, { pointerVar (modulator), value });
}

void TreskLuaMethodManager::call (TreskLuaMethod* m, TreskModulator* modulator, double value, int source)
{
    dispatch (m, { pointerVar (modulator), value, source });
}

int TreskLuaMethodManager::callWithResult (TreskLuaMethod* m, TreskModulator* modulator, int value)
{
    if (! scriptingEnabled())
        return 1;

    if (m == nullptr || ! m->isValid())
        return value;

    const auto result = dispatch (m, { pointerVar (modulator), value });
    return result.isVoid() ? value : (int) (double) result;
}

int TreskLuaMethodManager::callWithResult (TreskLuaMethod* m, TreskModulator* modulator,
                                           const juce::MidiMessage& message, int value)
{
    if (! scriptingEnabled())
        return 1;

    if (m == nullptr || ! m->isValid())
        return value;

    const auto result = dispatch (m, { pointerVar (modulator), juce::String::toHexString (message.getRawData(), message.getRawDataSize()), value });
    return result.isVoid() ? value : (int) (double) result;
}
