# The layers of KURVO. Each folder of the product is one library that may
# include only the folders of the layers it is built on. The rule is kept by
# the compiler: a layer's sources see the source tree only through a folder
# of links to the folders they may include, so an include of a folder above
# fails to build ("No such file or directory").

set(KURVO_LAYER_LINKS ${CMAKE_BINARY_DIR}/layers)

# kurvo_include_folders(TARGET FOLDER...): TARGET sees FOLDER... and the
# folders they may see.
function(kurvo_include_folders target)
    set(visible)
    foreach(folder ${ARGN})
        get_property(below GLOBAL PROPERTY KURVO_VISIBLE_FROM_${folder})
        list(APPEND visible ${folder} ${below})
    endforeach()
    list(REMOVE_DUPLICATES visible)
    set(links ${KURVO_LAYER_LINKS}/${target})
    file(REMOVE_RECURSE ${links})
    foreach(folder ${visible})
        get_filename_component(parent ${links}/${folder} DIRECTORY)
        file(MAKE_DIRECTORY ${parent})
        file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${links}/${folder} SYMBOLIC)
    endforeach()
    target_include_directories(${target} PRIVATE ${links})
    target_include_directories(${target} PRIVATE ${KURVO_GENERATED_INCLUDE})
endfunction()

# kurvo_layer(NAME FOLDER [QT] [ON layer-name...] [LIBRARIES lib...]):
# the library kurvo_NAME of FOLDER's sources, built on the named layers.
function(kurvo_layer name folder)
    cmake_parse_arguments(PARSE_ARGV 2 LAYER "QT" "" "ON;LIBRARIES")
    file(GLOB sources CONFIGURE_DEPENDS ${folder}/*.cpp ${folder}/*.h)
    add_library(kurvo_${name} STATIC ${sources})
    set(folders)
    foreach(layer ${LAYER_ON})
        target_link_libraries(kurvo_${name} PUBLIC kurvo_${layer})
        get_property(layer_folder TARGET kurvo_${layer} PROPERTY KURVO_FOLDER)
        list(APPEND folders ${layer_folder})
    endforeach()
    set_property(TARGET kurvo_${name} PROPERTY KURVO_FOLDER ${folder})
    set(below)
    foreach(f ${folders})
        get_property(f_below GLOBAL PROPERTY KURVO_VISIBLE_FROM_${f})
        list(APPEND below ${f} ${f_below})
    endforeach()
    list(REMOVE_DUPLICATES below)
    set_property(GLOBAL PROPERTY KURVO_VISIBLE_FROM_${folder} ${below})
    kurvo_include_folders(kurvo_${name} ${folder})
    target_link_libraries(kurvo_${name} PUBLIC ${LAYER_LIBRARIES})
    if(LAYER_QT)
        target_link_libraries(kurvo_${name} PUBLIC Qt6::Widgets)
        # Qt's headers are not ours to warn about.
        target_include_directories(kurvo_${name} SYSTEM PUBLIC ${Qt6Widgets_INCLUDE_DIRS})
    endif()
endfunction()
