# A console program that loads the built VST3 module through JUCE's own VST3 hosting: the
# host tests and the host benchmark. OSTRAVEL_VST3_PATH names the module bundle.
function(ostravel_add_vst3_host_app target product_name)
    juce_add_console_app(${target} PRODUCT_NAME "${product_name}")
    target_compile_definitions(${target} PRIVATE
        JUCE_PLUGINHOST_VST3=1
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_USE_FLAC=0
        JUCE_USE_OGGVORBIS=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        OSTRAVEL_VST3_PATH="${OSTRAVEL_VST3_BUNDLE}")
    target_link_libraries(${target} PRIVATE
        juce::juce_audio_processors
        juce::juce_recommended_config_flags)
    add_dependencies(${target} ostravel_VST3)
endfunction()
