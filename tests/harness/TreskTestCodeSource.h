#pragma once

#include "lua/TreskLuaCodeSource.h"
#include "lua/TreskLuaMethod.h"

/** Stands for a method's open code editor: a document the method saves
    from, registered with the method for its lifetime. */
class TreskTestCodeSource : public TreskLuaCodeSource
{
public:
    explicit TreskTestCodeSource (TreskLuaMethod& m) : method (&m)
    {
        document.replaceAllContent (m.getCode());
        m.setCodeEditor (this);
    }

    ~TreskTestCodeSource() override
    {
        if (auto* m = method.get())
            if (m->getCodeEditor() == this)
                m->setCodeEditor (nullptr);
    }

    juce::CodeDocument& getDocument() override { return document; }
    void triggerRefresh() override { ++refreshRequests; }

    int refreshRequests = 0;

private:
    juce::CodeDocument document;
    juce::WeakReference<TreskLuaMethod> method;
};
