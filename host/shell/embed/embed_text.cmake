# Writes a C++ source that defines one NUL-terminated character array holding
# a text file's bytes exactly, so a script kept in its own file (where it is
# linted, type-checked and tested) goes into the executable unchanged.
#   cmake -DINPUT=FILE -DOUTPUT=FILE.cpp -DSYMBOL=kName -P embed_text.cmake
foreach(required INPUT OUTPUT SYMBOL)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "embed_text.cmake needs -D${required}=...")
  endif()
endforeach()

file(READ "${INPUT}" hex HEX)
string(REGEX MATCHALL ".." pairs "${hex}")
list(FIND pairs "00" nul)
if(NOT nul EQUAL -1)
  message(FATAL_ERROR "${INPUT} holds a NUL byte, which would end the text early")
endif()
# A string literal of \xNN escapes, sixteen bytes a line: every byte goes in
# as it is, whatever the source's encoding or the characters it uses.
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" escaped "${hex}")
string(REGEX REPLACE "(................................................................)" "\\1\"\n  \"" escaped
                     "${escaped}")
file(RELATIVE_PATH shown "${CMAKE_CURRENT_LIST_DIR}/../../.." "${INPUT}")

set(text "// Generated from ${shown} at build time; edit that file instead.\n")
string(APPEND text "namespace lumvar {\n")
string(APPEND text "extern const char ${SYMBOL}[];\n")
string(APPEND text "const char ${SYMBOL}[] =\n  \"${escaped}\";\n")
string(APPEND text "}  // namespace lumvar\n")
file(WRITE "${OUTPUT}" "${text}")
