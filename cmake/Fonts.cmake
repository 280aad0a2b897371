# The game's fonts, subset at build time from Debian's font packages over the characters that the
# content's JSON strings use (and the text tests' samples), plus printable ASCII. Written with
# their licence texts to <build>/fonts, which code finds through BARRAGE_FONT_DIR.
find_program(PYFTSUBSET pyftsubset)
if(NOT PYFTSUBSET)
  message(FATAL_ERROR "pyftsubset not found: install fonttools (scripts/install-deps.sh)")
endif()

set(BARRAGE_FONT_DIR ${CMAKE_BINARY_DIR}/fonts)
file(GLOB_RECURSE BARRAGE_FONT_TEXT CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/content/*.json)
list(APPEND BARRAGE_FONT_TEXT ${CMAKE_SOURCE_DIR}/tests/platform/text/script_samples.json)
list(SORT BARRAGE_FONT_TEXT)

set(BARRAGE_FONT_FILES OpenSans-Regular.ttf OpenSans-Bold.ttf NotoSansArabic-Regular.ttf
  NotoSansHebrew-Regular.ttf NotoSansThai-Regular.ttf NotoSansCJKsc-Regular.otf
  NotoSansCJKtc-Regular.otf NotoSansCJKjp-Regular.otf NotoSansCJKkr-Regular.otf
  LICENSE-OpenSans.txt LICENSE-Apache-2.0.txt LICENSE-NotoSans.txt LICENSE-NotoSansCJK.txt)
list(TRANSFORM BARRAGE_FONT_FILES PREPEND ${BARRAGE_FONT_DIR}/ OUTPUT_VARIABLE BARRAGE_FONT_OUTPUTS)

add_custom_command(
  OUTPUT ${BARRAGE_FONT_OUTPUTS}
  COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/build-fonts.sh ${BARRAGE_FONT_DIR} ${BARRAGE_FONT_TEXT}
  DEPENDS ${CMAKE_SOURCE_DIR}/scripts/build-fonts.sh ${BARRAGE_FONT_TEXT}
  COMMENT "Subsetting the game's fonts"
  VERBATIM)
add_custom_target(barrage_fonts DEPENDS ${BARRAGE_FONT_OUTPUTS})

# Everything that links the game's dependencies gets the fonts built first and knows their folder.
add_dependencies(barrage_deps barrage_fonts)
target_compile_definitions(barrage_deps INTERFACE BARRAGE_FONT_DIR="${BARRAGE_FONT_DIR}")
