# The C++ runtime (libstdc++ and libgcc) linked into a target instead of
# loaded beside it, keeping only the sections the target uses (the runtime
# archives are built with a section per function and per object, so the
# rest of them, with its relocations to apply at every start, is left out).
# Loading and binding the shared libstdc++ costs every start of the console
# program about a millisecond of its own work; a library linked this way
# keeps its copy of the runtime to itself (it exports only its C
# functions), so it can share a process with code that uses the shared
# one. The sanitizer builds keep the shared runtime, whose allocation
# functions they replace.
function(veldra_static_cxx_runtime target)
  if(NOT VELDRA_SANITIZE AND NOT VELDRA_TSAN)
    target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc -Wl,--gc-sections)
  endif()
endfunction()
