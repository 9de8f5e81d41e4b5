# Refuses, in one layer's sources, an include that climbs or that names a
# host header. Run by the build before the layer compiles:
#   cmake -DLAYER=app|host -DALLOWED=a,b -DDIR=dir -DSTAMP=file -P check_layer.cmake
# ALLOWED: the include prefixes the layer may use (its own, those of the
# layers below, the shared records).

# Host headers an app or platform source must not name: the window toolkit,
# POSIX and the system's own interfaces, host files, streams, clocks, threads.
set(host_headers
  "SDL[^>]*" "SDL2/.*" "png\\.h" "zlib\\.h" "cpuid\\.h" "unistd\\.h" "dirent\\.h"
  "fcntl\\.h" "sys/.*" "pthread\\.h" "signal\\.h" "csignal" "dlfcn\\.h" "poll\\.h"
  "termios\\.h" "fstream" "filesystem" "chrono" "thread" "iostream" "mutex"
  "condition_variable" "future" "semaphore" "stop_token")

string(REPLACE "," ";" ALLOWED "${ALLOWED}")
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
if(problems)
  file(REMOVE ${STAMP})
  message(FATAL_ERROR "Layering broken:\n${problems}")
endif()
file(TOUCH ${STAMP})
