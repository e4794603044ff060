#include "lua_editor/TreskLuaMethodCodeEditor.h"

#include "lua/TreskLuaMethod.h"

TreskLuaMethodCodeEditor::TreskLuaMethodCodeEditor (TreskLuaMethod& m)
    : method (&m)
{
    document.replaceAllContent (m.getCode());
    m.setCodeEditor (this);
}

TreskLuaMethodCodeEditor::~TreskLuaMethodCodeEditor()
{
    if (auto* m = method.get())
        if (m->getCodeEditor() == this)
            m->setCodeEditor (nullptr);

    masterReference.clear();
}

TreskLuaMethod* TreskLuaMethodCodeEditor::getMethod() const
{
    return method.get();
}

void TreskLuaMethodCodeEditor::saveAndCompileDocument()
{
    if (auto* m = method.get())
        m->saveCode (true);
}
