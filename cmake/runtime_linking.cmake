# The C++ runtime (libstdc++ and libgcc) linked into a target instead of
# loaded beside it. Loading and binding the shared libstdc++ costs every
# start of the console program about a millisecond of its own work; a
# library linked this way keeps its copy of the runtime to itself (it
# exports only its C functions), so it can share a process with code that
# uses the shared one. The sanitizer builds keep the shared runtime, whose
# allocation functions they replace.
function(veldra_static_cxx_runtime target)
  if(NOT VELDRA_SANITIZE AND NOT VELDRA_TSAN)
    target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc)
  endif()
endfunction()
