// PRINT and ?: numbers in the "% g" form, strings as they are, a comma as a
// TAB, and a line end unless the list ends with a semicolon.
// Module: commands.
#include <cstdio>
#include <cstring>
#include "MemoArgs.h"
#include "Ondravel.h"

void cmd_print(void) {
  // Split once; an item standing whole in the text is read there, where the
  // evaluator's memos work.
  ArgList own;
  const ArgList &a = SplitArgs(cmdline, 99, ",;", own);
  int argc = a.argc;
  char *const *argv = a.argv;
  int i;
  int fnbr = LeadingFileNumber(Forgetful ? argv : a.raw, argc, &i);
  bool docrlf = true;
  for (; i < argc; i++) {
    char *a0 = argv[i];
    if (a0[0] == ',' && a0[1] == 0) {
      OVfputc('\t', fnbr);
      docrlf = true;
    } else if (a0[0] == ';' && a0[1] == 0) {
      docrlf = false;
    } else {
      char *p = a0, *end = nullptr;
      if (!Forgetful && a.rawend[i]) p = a.raw[i], end = a.rawend[i];
      while (end ? p < end : *p != 0) {
        float f;
        char *s;
        int t = 0;
        p = evaluate(p, &f, &s, &t);
        if (t == 1) {
          char num[32];
          NumberText(num + 1, sizeof(num) - 1, "% g", f);
          num[0] = (char)strlen(num + 1);
          OVfputs(num, fnbr);
        } else {
          OVfputs(s, fnbr);
        }
        while (*p == ' ') p++;
      }
      docrlf = true;
    }
  }
  if (docrlf) OVfputs("\2\r\n", fnbr);
}
