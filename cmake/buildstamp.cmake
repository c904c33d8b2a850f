# Writes the moment of this build in the compiler's __DATE__ / __TIME__ form. Run at every build;
# the header changes only when the text does, so only the executable's entry point recompiles.
string(TIMESTAMP month "%m" UTC)
string(TIMESTAMP day "%d" UTC)
string(TIMESTAMP year "%Y" UTC)
string(TIMESTAMP time "%H:%M:%S" UTC)
set(names Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
math(EXPR index "${month} - 1")
list(GET names ${index} mname)
string(REGEX REPLACE "^0" " " day "${day}")
file(CONFIGURE OUTPUT "${OUT}" CONTENT "#pragma once
#define ORVEL_BUILD_DATE \"${mname} ${day} ${year}\"
#define ORVEL_BUILD_TIME \"${time}\"
")
