# SPDX-License-Identifier: GPL-2.0-or-later
# Builds one probe target of BUILD_DIR. EXPECT=fail: the build must stop at the include of HEADER
# (the compiler's "fatal error" naming it); EXPECT=build: it must succeed.
set(config_argument)
if(CONFIG)
    set(config_argument --config ${CONFIG})
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${TARGET} ${config_argument}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
string(REPLACE "." "\\." header_pattern "${HEADER}")
if(EXPECT STREQUAL "fail")
    if(result EQUAL 0)
        message(FATAL_ERROR "${TARGET} built: its room may include ${HEADER}\n${output}")
    endif()
    if(NOT output MATCHES "fatal error[^\n]*${header_pattern}")
        message(FATAL_ERROR "${TARGET} failed, but not at the include of ${HEADER}:\n${output}")
    endif()
    message(STATUS "${TARGET}: ${HEADER} is out of its room's sight, as it should be")
else()
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${TARGET} did not build:\n${output}")
    endif()
    message(STATUS "${TARGET}: ${HEADER} is in sight")
endif()
