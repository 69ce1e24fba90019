# The files compiled into the plug-in, in resource-table order. A file's identifier in
# BinaryData is its name with every "-" removed and the "." before the extension
# replaced by "_" ("OpenSans-Bold.ttf" gives OpenSansBold_ttf).
set(OSTRAVEL_RESOURCES
    fonts/OpenSans-Bold.ttf
    fonts/OpenSans-Regular.ttf
    images/lock.png
    images/unlock.png
    icons/ombrique-logo.svg
    icons/chevron-left.svg
    icons/chevron-right.svg
    icons/corner.svg
    icons/discord.svg
    icons/download.svg
    icons/facebook.svg
    icons/instagram.svg
    icons/lock-solid.svg
    icons/meh-blank.svg
    icons/newspaper.svg
    icons/settings.svg
    icons/twitter.svg
    icons/unlock-solid.svg
    icons/youtube.svg
    images/bell_off_2x.png
    images/bell_on_2x.png
    images/bypass_off_2x.png
    images/bypass_on_2x.png
    images/delete_off_2x.png
    images/delete_on_2x.png
    images/more_off_2x.png
    images/more_on_2x.png
    images/next_off_2x.png
    images/next_on_2x.png
    images/panel_off_2x.png
    images/panel_on_2x.png
    images/prev_off_2x.png
    images/prev_on_2x.png
    images/random_off_2x.png
    images/random_on_2x.png
    images/save_off_2x.png
    images/save_on_2x.png
    images/background.png
    images/knob_3.png
    images/knob_black.png
    images/knob_blue.png
    images/knob_green.png
    images/knob_orange.png
    images/knob_purple.png
    images/knob_red.png
    images/knob_yellow.png
    images/plain_strip.png
    images/switch_off.png
    images/switch_on.png)

function(ostravel_resource_identifier file out)
    get_filename_component(name "${file}" NAME)
    string(REPLACE "-" "" name "${name}")
    string(REGEX REPLACE "\\.([^.]*)$" "_\\1" name "${name}")
    set(${out} "${name}" PARENT_SCOPE)
endfunction()
