# Cross build for 64-bit Windows with Debian's MinGW-w64 (package mingw-w64). The "-posix"
# compilers have std::thread and std::mutex; the plain ones do not.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(UCHIKO_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${UCHIKO_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${UCHIKO_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${UCHIKO_MINGW_PREFIX}-windres)

# Libraries built for Windows are installed under the prefix the caller names (see
# scripts/windows_deps.sh); nothing from the build machine's own folders may be found.
set(CMAKE_FIND_ROOT_PATH /usr/${UCHIKO_MINGW_PREFIX} ${UCHIKO_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Carried into try_compile projects, which read the toolchain file again.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES UCHIKO_WINDOWS_PREFIX)

# Static runtime: the programs and plug-ins run without MinGW's DLLs beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")
