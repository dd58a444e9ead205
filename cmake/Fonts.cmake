# The glyphs of graphics-mode text come from Debian's public-domain console
# fonts (package console-setup-linux). A small tool turns them into a C++
# table of the 256 code-page-437 glyphs at build time.
set(VTX_CONSOLE_FONT_DIR /usr/share/consolefonts CACHE PATH
    "Folder holding the Uni2-VGA8 and Uni2-VGA14 console fonts")
set(VTX_FONT8 ${VTX_CONSOLE_FONT_DIR}/Uni2-VGA8.psf.gz)
set(VTX_FONT14 ${VTX_CONSOLE_FONT_DIR}/Uni2-VGA14.psf.gz)
foreach(font ${VTX_FONT8} ${VTX_FONT14})
  if(NOT EXISTS ${font})
    message(FATAL_ERROR
      "Console font ${font} not found. Install the Debian package "
      "console-setup-linux (apt-get install console-setup-linux) or set "
      "VTX_CONSOLE_FONT_DIR to the folder that holds it.")
  endif()
endforeach()

find_package(ZLIB REQUIRED)

# The tool shares the code-page-437 table of the text screen, so glyphs and
# screen characters can never disagree.
add_executable(vtx-fontgen tools/fontgen.cpp platform/screen/cell_screen.cpp)
target_include_directories(vtx-fontgen PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(vtx-fontgen PRIVATE ZLIB::ZLIB)

set(VTX_FONT_TABLE ${CMAKE_BINARY_DIR}/generated/console_fonts.cpp)
add_custom_command(
  OUTPUT ${VTX_FONT_TABLE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND vtx-fontgen ${VTX_FONT8} ${VTX_FONT14} ${VTX_FONT_TABLE}
  DEPENDS vtx-fontgen ${VTX_FONT8} ${VTX_FONT14}
  COMMENT "Converting console fonts to the glyph table"
  VERBATIM)
list(APPEND VTX_GENERATED_SOURCES ${VTX_FONT_TABLE})
