#include "app/TreskApplication.h"
#include "app/TreskLog.h"

int main (int argc, char* argv[])
{
    juce::JUCEApplicationBase::createInstance = &createTreskApplication;
    return juce::JUCEApplicationBase::main (argc, (const char**) argv);
}
