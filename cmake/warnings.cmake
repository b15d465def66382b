# Warnings are errors for the project's own code.
function(veldra_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()

# The engine and the two outside libraries also refuse an implicit change
# of sign: a size, an index or a count that turns from signed to unsigned
# (or back) says so where it happens, checked where it could be negative.
function(veldra_sign_warnings target)
  veldra_warnings(${target})
  target_compile_options(${target} PRIVATE -Wsign-conversion)
endfunction()
