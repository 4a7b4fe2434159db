# Warnings are errors on our own code; third-party headers come in as SYSTEM includes.
# -Wrestrict is off: GCC 12 reports std::string assignments falsely at -O3 (GCC bug 105329).
function(runner_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror
    $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>)
endfunction()
