# cmake -DFOLDER=<corpus folder> -P corpusfolder.cmake: names the movies' folder, or says it holds none.
file(GLOB movies "${FOLDER}/*.swf")
list(LENGTH movies count)
if(count EQUAL 0)
    message("no corpus movies in ${FOLDER}")
else()
    message("${count} corpus movies in ${FOLDER}")
endif()
