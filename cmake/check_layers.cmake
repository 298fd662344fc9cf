# Layers only look down: fails when a source file includes a header of a layer above its own.
# Run at configure time and as the test Layers.IncludesLookOnlyDown
# (cmake -DVEMO_SOURCE_DIR=<repository> -P cmake/check_layers.cmake).

# Each rule: a folder, then the folders it must not include from.
# res/ holds the window's dialog templates, strings and icon: built on platform/'s dialog
# templates alone, and read only by the window's layers (ui/, app/).
set(vemo_layer_rules
    "common|platform|history|protocol|firmware|res|ui|app|tools"
    "platform|history|protocol|firmware|res|ui|app|tools"
    "history|protocol|firmware|res|ui|app|tools"
    "protocol|firmware|res|ui|app|tools"
    "firmware/codec|history|protocol|res|ui|app|tools"
    "firmware|res|ui|app|tools"
    "res|history|protocol|firmware|ui|app|tools"
    "ui|app|tools"
    "tools|res|ui|app")

function(vemo_check_layers source_dir)
    set(violations "")
    foreach(rule ${vemo_layer_rules})
        string(REPLACE "|" ";" folders "${rule}")
        list(POP_FRONT folders layer)
        list(JOIN folders "|" above)
        file(GLOB_RECURSE sources "${source_dir}/${layer}/*.h" "${source_dir}/${layer}/*.cpp")
        foreach(source ${sources})
            file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"(${above})/")
            foreach(line ${includes})
                file(RELATIVE_PATH shown "${source_dir}" "${source}")
                string(STRIP "${line}" line)
                string(APPEND violations "\n  ${shown}: ${line}")
            endforeach()
        endforeach()
    endforeach()
    if(violations)
        message(FATAL_ERROR "A layer includes from a layer above it:${violations}")
    endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE)
    vemo_check_layers("${VEMO_SOURCE_DIR}")
endif()
