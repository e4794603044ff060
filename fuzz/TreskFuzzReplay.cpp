// Runs a fuzz target once over each file named, or each file in each folder
// named: the regression run of its corpus, without libFuzzer.
#include <juce_core/juce_core.h>

#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

int main (int argc, char** argv)
{
    juce::Array<juce::File> inputs;

    for (int i = 1; i < argc; ++i)
    {
        const juce::File named (juce::File::getCurrentWorkingDirectory().getChildFile (argv[i]));

        if (named.isDirectory())
        {
            auto files = named.findChildFiles (juce::File::findFiles, false, "*");
            files.sort();
            inputs.addArray (files);
        }
        else if (named.existsAsFile())
        {
            inputs.add (named);
        }
        else
        {
            std::fprintf (stderr, "no such input: %s\n", argv[i]);
            return 2;
        }
    }

    if (inputs.isEmpty())
    {
        std::fprintf (stderr, "no inputs\n");
        return 2;
    }

    for (const auto& file : inputs)
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        std::fprintf (stderr, "%s\n", file.getFileName().toRawUTF8());
        LLVMFuzzerTestOneInput (static_cast<const uint8_t*> (bytes.getData()), bytes.getSize());
    }

    std::printf ("%d inputs run\n", inputs.size());
    std::fflush (stdout);

    // The program's objects live until the process ends; leave without
    // taking the framework down around them.
    std::_Exit (0);
}
