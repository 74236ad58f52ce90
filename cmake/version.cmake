# The version text "1.00.06" of project(... VERSION 1.0.6): two digits each
# for the minor version and the release. It is written into a header for the
# sources and into the manual pages and the metainfo.
function(kurvo_two_digits value out)
    if(value LESS 10)
        set(value 0${value})
    endif()
    set(${out} ${value} PARENT_SCOPE)
endfunction()
kurvo_two_digits(${PROJECT_VERSION_MINOR} minor)
kurvo_two_digits(${PROJECT_VERSION_PATCH} patch)
set(KURVO_VERSION_TEXT ${PROJECT_VERSION_MAJOR}.${minor}.${patch})

set(KURVO_GENERATED_INCLUDE ${CMAKE_BINARY_DIR}/generated)
configure_file(${PROJECT_SOURCE_DIR}/base/version.h.in ${KURVO_GENERATED_INCLUDE}/base/version.h @ONLY)
