# The machine in a web page (make web, with Emscripten): the same firmware
# and board, Host/Web in place of the terminal and the window, and the page
# around it. Waits hand control back to the page through Asyncify.
file(GLOB WEB_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/Host/Web/*.cpp)
add_executable(ondravel-web ${WEB_SOURCES} Host/Options.cpp Host/Devices/Ps2Keyboard.cpp
               $<TARGET_OBJECTS:firmware> $<TARGET_OBJECTS:platform>)
target_include_directories(ondravel-web PRIVATE Host Host/Web Host/Devices Source Platform Platform/Hal)
set_target_properties(ondravel-web PROPERTIES OUTPUT_NAME ondravel SUFFIX .js
                      RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
target_link_options(ondravel-web PRIVATE
  -fexceptions
  -sASYNCIFY -sASYNCIFY_IMPORTS=[PaceHandOverToPage] -sASYNCIFY_STACK_SIZE=65536
  -sMODULARIZE -sEXPORT_NAME=OndravelMachine -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH -sFORCE_FILESYSTEM -lidbfs.js
  -sEXPORTED_FUNCTIONS=[_main,_malloc,_free]
  -sEXPORTED_RUNTIME_METHODS=[FS,UTF8ToString,addRunDependency,removeRunDependency])

# The page's own files, the terminal widget from npm, and the benchmark programs.
set(XTERM ${CMAKE_SOURCE_DIR}/node_modules/@xterm/xterm)
if(NOT EXISTS ${XTERM}/lib/xterm.js)
  message(FATAL_ERROR "the terminal widget is missing: run npm ci (make web does)")
endif()
file(GLOB WEB_PAGE CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/Host/Web/*.html ${CMAKE_SOURCE_DIR}/Host/Web/*.js
     ${CMAKE_SOURCE_DIR}/Host/Web/*.css)
file(GLOB BENCH_PROGRAMS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/*.BAS)
add_custom_target(web-page ALL
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${WEB_PAGE} ${XTERM}/lib/xterm.js ${XTERM}/css/xterm.css
          ${CMAKE_BINARY_DIR}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/bench
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${BENCH_PROGRAMS} ${CMAKE_BINARY_DIR}/bench
  VERBATIM)
