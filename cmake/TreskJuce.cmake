# The framework modules, compiled once into one static library that the
# program, the plug-ins, the tests and the benchmarks share.
find_package(JUCE CONFIG REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(TRESK_CURL REQUIRED IMPORTED_TARGET libcurl)

add_library(tresk_juce STATIC)
target_link_libraries(tresk_juce
    PRIVATE
        juce::juce_core
        juce::juce_events
        juce::juce_data_structures
        juce::juce_graphics
        juce::juce_gui_basics
        juce::juce_gui_extra
        juce::juce_audio_basics
        juce::juce_audio_devices
        juce::juce_audio_formats
        juce::juce_audio_processors
        juce::juce_audio_utils
        juce::juce_cryptography
    PUBLIC
        juce::juce_recommended_config_flags
        PkgConfig::TRESK_CURL
        FLAC vorbisfile vorbisenc vorbis ogg png jpeg z freetype)

target_compile_definitions(tresk_juce
    PUBLIC
        JUCE_MODAL_LOOPS_PERMITTED=1
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_WEB_BROWSER=0
        JUCE_STRICT_REFCOUNTEDPOINTER=1
        JUCE_USE_CURL=1
        JUCE_LOAD_CURL_SYMBOLS_LAZILY=0
        JUCE_JACK=0
        JUCE_STANDALONE_APPLICATION=1
        JUCE_REPORT_APP_USAGE=0
        JUCE_SILENCE_XCODE_15_LINKER_WARNING=1
    INTERFACE
        $<TARGET_PROPERTY:tresk_juce,COMPILE_DEFINITIONS>)

target_include_directories(tresk_juce
    INTERFACE
        $<TARGET_PROPERTY:tresk_juce,INCLUDE_DIRECTORIES>)

# The VST3 and LV2 hosting classes are compiled in for the plug-in host test,
# which declares them for itself, in a build that has it; the plug-ins'
# wrappers are told (see plugin/), so that the VST3 SDK is compiled once. As
# options rather than definitions, they stay out of the usage requirements
# above: the units of our own libraries keep their command lines.
set(TRESK_PLUGIN_HOSTING OFF)
if(TRESK_PLUGIN AND TRESK_BUILD_TESTS AND NOT TRESK_FUZZ)
    set(TRESK_PLUGIN_HOSTING ON)
    target_compile_options(tresk_juce PRIVATE -DJUCE_PLUGINHOST_VST3=1 -DJUCE_PLUGINHOST_LV2=1)
endif()

# The framework's GIF reader begins every image by copying the two bytes
# before its buffer (they belong to the reader object, so no memory is read
# that is not its own); the array bounds check would stop a sanitized build
# at every GIF. The graphics module is built without that one check.
if(TRESK_SANITIZE MATCHES "undefined")
    set_source_files_properties("${JUCE_MODULES_DIR}/juce_graphics/juce_graphics.cpp"
        TARGET_DIRECTORY tresk_juce PROPERTIES COMPILE_OPTIONS -fno-sanitize=bounds)
endif()

# In a sanitized build the modules that the tests spend little time in (audio,
# plug-in hosting, the extra components, cryptography) build at -O0, as our
# own units do: in about half the time of -O1.
if(TRESK_SANITIZE)
    foreach(unit juce_audio_basics/juce_audio_basics juce_audio_devices/juce_audio_devices
                 juce_audio_formats/juce_audio_formats juce_audio_processors/juce_audio_processors
                 juce_audio_processors/juce_audio_processors_ara juce_audio_processors/juce_audio_processors_lv2_libs
                 juce_audio_utils/juce_audio_utils juce_gui_extra/juce_gui_extra juce_cryptography/juce_cryptography)
        set_property(SOURCE "${JUCE_MODULES_DIR}/${unit}.cpp" TARGET_DIRECTORY tresk_juce
                     APPEND PROPERTY COMPILE_OPTIONS $<$<COMPILE_LANGUAGE:CXX>:-O0>)
    endforeach()
endif()

set_target_properties(tresk_juce PROPERTIES
    POSITION_INDEPENDENT_CODE TRUE
    VISIBILITY_INLINES_HIDDEN TRUE
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden)
