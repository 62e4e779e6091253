# The panel's look: its visual style, its pictures and icon, and the Win32 code that loads and paints them.
# Included by the panel's own CMakeLists.txt.

kiv_core(kiv_panel_style
    SOURCES visual_style.cpp picture_scale.cpp slider_art.cpp
    TESTS tests/visual_style_test.cpp tests/picture_scale_test.cpp tests/slider_art_test.cpp)

kiv_fuzz_target(visual_style_fuzz
    SOURCES tests/visual_style_fuzz.cpp
    LIBS kiv_panel_style
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/tests/fuzz_corpus/visual_style)

# The pictures, the icon and the style text that artwork.rc embeds.
file(GLOB KIV_PANEL_ARTWORK_FILES CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/res/art/*.png ${CMAKE_CURRENT_SOURCE_DIR}/res/art/*.ico)
list(APPEND KIV_PANEL_ARTWORK_FILES
    ${CMAKE_CURRENT_SOURCE_DIR}/res/artwork.rc ${CMAKE_CURRENT_SOURCE_DIR}/res/SmokeyQuartzKamri.style)

if(NOT KIV_WINDOWS)
    target_compile_definitions(kiv_panel_style_test PRIVATE
        KIV_SHIPPED_STYLE="${CMAKE_CURRENT_SOURCE_DIR}/res/SmokeyQuartzKamri.style")
    # The committed pictures are exactly what the script draws.
    find_package(Python3 REQUIRED COMPONENTS Interpreter)
    add_test(NAME panel_art_reproducible
             COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/res/make_art.py
                     --check ${CMAKE_CURRENT_SOURCE_DIR}/res/art)
    add_test(NAME panel_art_script_test
             COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/res/tests/make_art_test.py)
    return()
endif()

enable_language(RC)

# Embeds the panel's artwork in target, whose .rc file (rc_source) holds #include "artwork.rc".
function(kiv_panel_embed_artwork target rc_source)
    target_include_directories(${target} PRIVATE $<$<COMPILE_LANGUAGE:RC>:${CMAKE_CURRENT_FUNCTION_LIST_DIR}/res>)
    set_property(SOURCE ${rc_source} TARGET_DIRECTORY ${target} APPEND PROPERTY OBJECT_DEPENDS ${KIV_PANEL_ARTWORK_FILES})
endfunction()

add_library(kiv_panel_art STATIC win32/picture.cpp win32/style_manager.cpp win32/app_icon.cpp)
target_include_directories(kiv_panel_art PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/..)
kiv_target_defaults(kiv_panel_art)
target_link_libraries(kiv_panel_art PUBLIC kiv_panel_style kiv_win gdi32 comctl32 ole32 PRIVATE uuid)

add_subdirectory(tests/wine_art)
