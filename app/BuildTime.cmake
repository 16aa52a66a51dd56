# cmake -DOUTPUT=FILE -P BuildTime.cmake: writes the source file of StampedBuildTime() (BuildTime.h)
# with the current time (UTC), as the build runs.
string(TIMESTAMP now "%Y-%m-%d %H:%M" UTC)
file(WRITE ${OUTPUT} "// Written by the build (app/BuildTime.cmake); not to be edited.\n"
    "#include \"app/BuildTime.h\"\n"
    "const char* StampedBuildTime() { return \"${now}\"; }\n")
