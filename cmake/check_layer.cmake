# Refuses, in one layer's sources, an include that climbs or that names a
# host header, and in an app layer a use of the emulated PC's devices. Run by
# the build before the layer compiles:
#   cmake -DLAYER=app|host -DALLOWED=a,b [-DREFUSED=c,d] -DDIR=dir -DSTAMP=file [-DDEVICES=pc.h] -P check_layer.cmake
# ALLOWED: the include prefixes the layer may use (its own, those of the
# layers below, the shared records). REFUSED: prefixes it may never use,
# whatever it comes to be built on (the strip maker, the command line and the
# importer name nothing of a program's own: host/, shell/, import/). DEVICES: the header of the PC, whose
# fields (its devices) the layer reaches only through the platform's services.

# Host headers an app or platform source must not name: the window toolkit,
# POSIX and the system's own interfaces, host files, streams, clocks, threads.
set(host_headers
  "SDL[^>]*" "SDL2/.*" "png\\.h" "zlib\\.h" "cpuid\\.h" "unistd\\.h" "dirent\\.h"
  "fcntl\\.h" "sys/.*" "pthread\\.h" "signal\\.h" "csignal" "dlfcn\\.h" "poll\\.h"
  "termios\\.h" "fstream" "filesystem" "chrono" "thread" "iostream" "mutex"
  "condition_variable" "future" "semaphore" "stop_token")

string(REPLACE "," ";" ALLOWED "${ALLOWED}")
string(REPLACE "," ";" REFUSED "${REFUSED}")
file(GLOB files ${DIR}/*.cpp ${DIR}/*.h)
set(problems "")
foreach(file ${files})
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line ${lines})
    if(line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
      set(path ${CMAKE_MATCH_1})
      set(ok FALSE)
      if(EXISTS ${DIR}/${path} AND NOT path MATCHES "/")
        set(ok TRUE)
      endif()
      foreach(prefix ${ALLOWED})
        if(path STREQUAL prefix OR path MATCHES "^${prefix}/[^/]+$")
          set(ok TRUE)
        endif()
      endforeach()
      foreach(prefix ${REFUSED})
        if(path MATCHES "^${prefix}/")
          set(ok FALSE)
        endif()
      endforeach()
      if(path MATCHES "\\.\\.")
        set(ok FALSE)
      endif()
      if(NOT ok)
        string(APPEND problems "${file}: includes \"${path}\", which is not in its layer or one below it\n")
      endif()
    elseif(LAYER STREQUAL "app" AND line MATCHES "#[ \t]*include[ \t]*<([^>]+)>")
      set(path ${CMAKE_MATCH_1})
      foreach(pattern ${host_headers})
        if(path MATCHES "^${pattern}$")
          string(APPEND problems "${file}: includes the host header <${path}>\n")
        endif()
      endforeach()
    endif()
  endforeach()
endforeach()
# The PC's fields, read from its declaration, so that a device added there is
# guarded at once; a use is the PC ("pc", the name it has throughout) followed
# by one of them.
if(DEVICES)
  file(STRINGS ${DEVICES} declaration)
  set(inside FALSE)
  set(fields "")
  foreach(line ${declaration})
    # A member is its type and name, then perhaps "= value", then ";".
    string(REGEX REPLACE "[ \t]*(=[^;]*)?;.*$" "" member "${line}")
    if(line MATCHES "^struct Pc {")
      set(inside TRUE)
    elseif(line MATCHES "^};")
      set(inside FALSE)
    elseif(inside AND member MATCHES "^[ \t]+[A-Za-z_][A-Za-z0-9_:<>]*[ \t*&]+([A-Za-z_][A-Za-z0-9_]*)$")
      list(APPEND fields ${CMAKE_MATCH_1})
    endif()
  endforeach()
  if(NOT fields)
    message(FATAL_ERROR "No device fields found in ${DEVICES}")
  endif()
  list(JOIN fields "|" field_pattern)
  foreach(file ${files})
    file(STRINGS ${file} lines REGEX "pc[ \t]*(\\.|->)")
    foreach(line ${lines})
      string(REGEX REPLACE "//.*$" "" code "${line}")
      if(code MATCHES "(^|[^A-Za-z0-9_])pc[ \t]*(\\.|->)[ \t]*(${field_pattern})([^A-Za-z0-9_]|$)")
        string(APPEND problems "${file}: names the PC's device field \"${CMAKE_MATCH_3}\"; use the platform's services\n")
      endif()
    endforeach()
  endforeach()
endif()

if(problems)
  file(REMOVE ${STAMP})
  message(FATAL_ERROR "Layering broken:\n${problems}")
endif()
file(TOUCH ${STAMP})
