// Seeds for the project tables: the eight tables of a small project (Shift-JIS, CR LF) joined
// by form feeds in their reading order, and a few single broken tables.
#include <string>

#include "fuzz/fuzz_support.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::filesystem::path dir = argv[1];
  const std::string project =
      "%no%,%filename%,%thumbnail%,%info%\r\n1,cg/cg001.lyr,cg/cg001_tn.lyr,出会い\r\n\f"
      "%no%,%filename%,%info%\r\n1,bg/bg001.lyr,部屋\r\n2,bg/bg002.lyr,廊下\r\n\f"
      "%sys%,%char_id%,%stx%,%cloth_id%,%fb%,,%fe%\r\n%face_name%,,,,smile,angry,sad\r\n"
      "%face_no%,,,,1,2,3\r\n%def_begin%,jorin,st/jorin.stx,normal,@,@,@\r\n,,,casual,11,12,\r\n"
      "%def_end%,ravela,st/ravela.stx,uniform,@,,@\r\n\f"
      "%no%,%filename%,%volume%,%pos%,%loop%,%info%\r\n1,bgm01.wav,-2,0,,日常\r\n2,bgm02.wav,0,1200,F,別れ\r\n\f"
      "%no%,%label%,%cg%,%tn%,%comment%\r\n1,00_01,1,cg/cg001_tn.lyr,出会い\r\n\f"
      "%name%,%type%,%default%\r\nflag_a,l,0\r\nseen_all,g,0\r\n\f"
      "%name%,%replace%\r\nHERO,ジョリン\r\n\f"
      "%filename%,%macro%\r\nmain,false\r\nmacro,true\r\n";
  fuzz::WriteFile(dir / "project.txt", project);
  fuzz::WriteFile(dir / "no_columns.txt", "%no%\r\n1\r\n");
  fuzz::WriteFile(dir / "stand_only.txt",
                  "\f\f%sys%,%char_id%,%stx%,%cloth_id%,%fb%,%fe%\r\n%face_no%,,,,1,2\r\n"
                  "%def_end%,a,b.stx,c,@,@\r\n%def_begin%,,,,,\r\n");
  return 0;
}
