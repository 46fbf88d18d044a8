# Copies INPUT (a script or a style sheet) to OUTPUT without what a browser
# does not need: comments on lines of their own, style sheet comments, and
# indentation. The sources stay as they are written.
file(READ "${INPUT}" text)
if(INPUT MATCHES "\\.css$")
    string(REGEX REPLACE "/\\*([^*]|\\*+[^*/])*\\*+/" "" text "${text}")
else()
    string(REGEX REPLACE "(^|\n)[ \t]*//[^\n]*" "\\1" text "${text}")
endif()
string(REGEX REPLACE "\n[ \t]+" "\n" text "${text}")
string(REGEX REPLACE "\n\n+" "\n" text "${text}")
string(REGEX REPLACE "^\n+" "" text "${text}")
file(WRITE "${OUTPUT}" "${text}")
