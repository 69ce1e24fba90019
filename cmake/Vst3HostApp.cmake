# JUCE's own plug-in hosting, compiled once for the console programs that load the built VST3
# module (the host tests, the host benchmark and the host probe). It waits for nothing, so it
# compiles beside the plug-in instead of after it. Further definitions (LV2 hosting, say) are
# passed on to JUCE.
function(ostravel_add_plugin_hosting library)
    add_library(${library} STATIC)
    # The image libraries are what JUCE links into each of its own targets for its image formats.
    target_link_libraries(${library}
        PRIVATE juce::juce_audio_processors juce::pkgconfig_JUCE_IMG_LINUX_DEPS
        PUBLIC juce::juce_recommended_config_flags)
    target_compile_definitions(${library} PUBLIC
        JUCE_STANDALONE_APPLICATION=1
        JUCE_PLUGINHOST_VST3=1
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_USE_FLAC=0
        JUCE_USE_OGGVORBIS=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        ${ARGN})
    # JUCE keeps a module's include folders and definitions private to the library it is built in.
    target_include_directories(${library} INTERFACE
        $<TARGET_PROPERTY:${library},INCLUDE_DIRECTORIES>)
    target_compile_definitions(${library} INTERFACE
        $<TARGET_PROPERTY:${library},COMPILE_DEFINITIONS>)
endfunction()

ostravel_add_plugin_hosting(ostravel_vst3_hosting)

# A console program that loads the built VST3 module through that hosting (or through the
# hosting library named after HOSTING); OSTRAVEL_VST3_PATH names the module bundle.
function(ostravel_add_vst3_host_app target)
    cmake_parse_arguments(PARSE_ARGV 1 APP "" "HOSTING" "")
    if(NOT APP_HOSTING)
        set(APP_HOSTING ostravel_vst3_hosting)
    endif()
    add_executable(${target} ${APP_UNPARSED_ARGUMENTS})
    target_compile_definitions(${target} PRIVATE OSTRAVEL_VST3_PATH="${OSTRAVEL_VST3_BUNDLE}")
    target_link_libraries(${target} PRIVATE ${APP_HOSTING})
    add_dependencies(${target} ostravel_VST3)
endfunction()
