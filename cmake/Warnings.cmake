# Warnings for our own code; linked privately by every target of the project.
# -Wmissing-declarations: a function with external linkage that no header declares is a file-local
# helper that lacks internal linkage; two of them with one name link in the Debug build's shared
# libraries but not in the Release build's static ones.
add_library(project_warnings INTERFACE)
target_compile_options(project_warnings INTERFACE
    -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual -Wimplicit-fallthrough
    -Wmissing-declarations
    $<$<BOOL:${LUMERIX_WERROR}>:-Werror>)
