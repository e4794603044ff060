#include "lua_api/LFile.h"

#include <luabind/luabind.hpp>

double LFile::getSize (const juce::File& file)
{
    return (double) file.getSize();
}

bool LFile::isValid (const juce::File& file)
{
    return file.getFullPathName().isNotEmpty();
}

void LFile::wrapForLua (lua_State* L)
{
    using namespace luabind;
    using juce::File;
    using TreskLuaBind::bindable;

    module (L)
    [
        class_<LFile> ("LFile"),

        class_<File> ("File")
            .def (constructor<const juce::String&>())
            .def (constructor<const File&>())
            .def ("getSize", &LFile::getSize)
            .def ("isValid", &LFile::isValid)
            .def ("exists", &File::exists)
            .def ("existsAsFile", &File::existsAsFile)
            .def ("isDirectory", &File::isDirectory)
            .def ("getFullPathName", bindable (&File::getFullPathName))
            .def ("getFileName", &File::getFileName)
            .def ("getFileExtension", &File::getFileExtension)
            .def ("getFileNameWithoutExtension", &File::getFileNameWithoutExtension)
            .def ("getChildFile", &File::getChildFile)
            .def ("getSiblingFile", &File::getSiblingFile)
            .def ("getParentDirectory", &File::getParentDirectory)
            .def ("loadFileAsString", &File::loadFileAsString)
    ];
}
