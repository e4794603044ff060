// Prints "key=value" for each named key of a settings file read with the
// framework's properties file; exits 1 when a key is missing.
#include <juce_data_structures/juce_data_structures.h>
#include <iostream>

int main (int argc, char** argv)
{
    if (argc < 3)
    {
        std::cerr << "usage: " << argv[0] << " <settings file> <key>...\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsBinary;
    juce::PropertiesFile file (juce::File (juce::String (juce::CharPointer_UTF8 (argv[1]))), options);

    int missing = 0;
    for (int i = 2; i < argc; ++i)
    {
        const juce::String key (argv[i]);
        if (! file.containsKey (key))
        {
            std::cout << key << " missing\n";
            ++missing;
            continue;
        }

        std::cout << key << "=" << file.getValue (key).toStdString() << "\n";
    }

    return missing == 0 ? 0 : 1;
}
