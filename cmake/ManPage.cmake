# cmake -DIN=page -DOUT=page -DVERSION=x.y.z -P ManPage.cmake: the manual
# page as installed, the version of project() on its title line, so the
# number lives in one place.
file(READ ${IN} text)
string(REGEX REPLACE "\\.TH ([^ \n]+) ([0-9]) \"([^\"\n]*)\" \"[^\"\n]*\""
       ".TH \\1 \\2 \"\\3\" \"vtx ${VERSION}\"" text "${text}")
file(WRITE ${OUT} "${text}")
