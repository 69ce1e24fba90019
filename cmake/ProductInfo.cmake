# Reads the product constants from engine/ProductInfo.h, so that the header stays
# the one place that holds them.
file(READ "${CMAKE_CURRENT_LIST_DIR}/../engine/ProductInfo.h" _product_info)

function(_ostravel_product_constant name var)
    string(REGEX MATCH "${name} = \"([^\"]*)\"" _match "${_product_info}")
    if(NOT _match)
        message(FATAL_ERROR "ProductInfo.h has no constant ${name}")
    endif()
    set(${var} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()

_ostravel_product_constant(productName OSTRAVEL_PRODUCT_NAME)
_ostravel_product_constant(makerName OSTRAVEL_MAKER_NAME)
_ostravel_product_constant(version OSTRAVEL_VERSION)
_ostravel_product_constant(pluginCode OSTRAVEL_PLUGIN_CODE)
_ostravel_product_constant(manufacturerCode OSTRAVEL_MANUFACTURER_CODE)
_ostravel_product_constant(vst3Category OSTRAVEL_VST3_CATEGORY)
_ostravel_product_constant(makerWebsite OSTRAVEL_MAKER_WEBSITE)
_ostravel_product_constant(makerEmail OSTRAVEL_MAKER_EMAIL)
