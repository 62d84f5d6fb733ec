# The machine in a web page (make web, with Emscripten): the same firmware
# and board, Host/Web in place of the terminal and the window, and the page
# around it. A wait hands control back to the page, which takes the
# machine's stack aside until it resumes it. Two builds of one machine:
#   ondravel          with the browser's own suspendable calls (JSPI) and
#                     WebAssembly exceptions: nothing added to the code
#   ondravel-asyncify for browsers without them: Asyncify rewrites the code
#                     to unwind and rewind its stack (about twice as slow),
#                     and exceptions go through JavaScript
# The page picks the first the browser can run. Both need the firmware's
# error recovery, a C++ exception, which Emscripten leaves out unless asked.
file(GLOB WEB_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/Host/Web/*.cpp)
# The command line is the PC program's, and it names the devices it sets up.
file(GLOB WEB_DEVICE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/Host/Devices/*.cpp)
set(WEB_LINK_OPTIONS
  -sMODULARIZE -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH -sFORCE_FILESYSTEM -lidbfs.js
  -sEXPORTED_FUNCTIONS=[_main,_malloc,_free]
  -sEXPORTED_RUNTIME_METHODS=[FS,UTF8ToString,ccall,addRunDependency,removeRunDependency])

target_compile_options(firmware PRIVATE -fwasm-exceptions)
target_compile_options(platform PRIVATE -fwasm-exceptions)
add_library(firmware_asyncify OBJECT ${FIRMWARE_SOURCES})
target_include_directories(firmware_asyncify PUBLIC Source Platform/Hal)
add_library(platform_asyncify OBJECT ${PLATFORM_SOURCES})
target_include_directories(platform_asyncify PUBLIC Platform Platform/Hal)
target_compile_options(firmware_asyncify PRIVATE -fexceptions)
target_compile_options(platform_asyncify PRIVATE -fexceptions)

# One page build: name, the firmware and platform objects, exceptions, link options.
function(ov_web_build name firmware platform exceptions)
  add_executable(${name} ${WEB_SOURCES} Host/Options.cpp Host/TypedInput.cpp ${WEB_DEVICE_SOURCES}
                 $<TARGET_OBJECTS:${firmware}> $<TARGET_OBJECTS:${platform}>)
  target_include_directories(${name} PRIVATE Host Host/Web Host/Devices Source Platform Platform/Hal)
  target_compile_options(${name} PRIVATE ${exceptions})
  set_target_properties(${name} PROPERTIES SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
  target_link_options(${name} PRIVATE ${exceptions} ${WEB_LINK_OPTIONS} ${ARGN})
endfunction()
ov_web_build(ondravel firmware platform -fwasm-exceptions -sEXPORT_NAME=OndravelMachine)
ov_web_build(ondravel-asyncify firmware_asyncify platform_asyncify -fexceptions -sEXPORT_NAME=OndravelMachineAsyncify
             -sASYNCIFY -sASYNCIFY_IMPORTS=[PaceHandOverToPage] -sASYNCIFY_STACK_SIZE=65536)

# The page's own files, the terminal widget from npm, and the benchmark programs.
set(XTERM ${CMAKE_SOURCE_DIR}/node_modules/@xterm/xterm)
if(NOT EXISTS ${XTERM}/lib/xterm.js)
  message(FATAL_ERROR "the terminal widget is missing: run npm ci (make web does)")
endif()
file(GLOB WEB_PAGE CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/Host/Web/*.html ${CMAKE_SOURCE_DIR}/Host/Web/*.js
     ${CMAKE_SOURCE_DIR}/Host/Web/*.css)
file(GLOB BENCH_PROGRAMS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/*.BAS)
set(BENCH_NAMES)
foreach(program ${BENCH_PROGRAMS})
  get_filename_component(name ${program} NAME_WE)
  list(APPEND BENCH_NAMES "\"${name}\"")
endforeach()
list(JOIN BENCH_NAMES ", " BENCH_NAMES)
file(WRITE ${CMAKE_BINARY_DIR}/bench/programs.json "[${BENCH_NAMES}]\n")
add_custom_target(web-page ALL
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${WEB_PAGE} ${XTERM}/lib/xterm.js ${XTERM}/css/xterm.css
          ${CMAKE_BINARY_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${BENCH_PROGRAMS} ${CMAKE_SOURCE_DIR}/bench/expected
          ${CMAKE_BINARY_DIR}/bench
  VERBATIM)
