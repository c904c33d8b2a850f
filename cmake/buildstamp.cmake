# Writes the moment of this build in the compiler's __DATE__ / __TIME__ form. Run when one of the
# client's libraries was rebuilt; only the entry points that show the stamp recompile.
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
