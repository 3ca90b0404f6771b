# cmake -DOBJDUMP=... -DOBJECT=... -P RequireNeon.cmake
# Fails unless the object file both multiplies and adds in four float lanes. Code that has fallen back to
# scalar instructions gives the same results, so no other test would notice.
execute_process(COMMAND ${OBJDUMP} --disassemble ${OBJECT} OUTPUT_VARIABLE code COMMAND_ERROR_IS_FATAL ANY)
foreach(operation "v(mul|mla|mls)" "v(add|sub|mla|mls)")
    if(NOT code MATCHES "${operation}\\.f32[ \t]+q[0-9]")
        message(FATAL_ERROR "no NEON ${operation}.f32 in ${OBJECT}")
    endif()
endforeach()
