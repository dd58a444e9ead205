# cmake -DIN=page -DOUT=page.gz -DVERSION=x.y.z -P ManPage.cmake: the manual
# page as installed, the version of project() on its title line (so the
# number lives in one place), compressed as Debian wants it.
file(READ ${IN} text)
string(REGEX REPLACE "\\.TH ([^ \n]+) ([0-9]) \"([^\"\n]*)\" \"[^\"\n]*\""
       ".TH \\1 \\2 \"\\3\" \"vtx ${VERSION}\"" text "${text}")
string(REGEX REPLACE "\\.gz$" "" plain ${OUT})
file(WRITE ${plain} "${text}")
execute_process(COMMAND gzip -9nf ${plain} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "gzip ${plain} failed")
endif()
