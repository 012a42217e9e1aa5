/* A curses program's way to read one key: newterm, the keypad decoded,
   getch, and the terminal put back. bench.py counts its start-up beside
   PICKONE's. */
#include <curses.h>
#include <locale.h>
#include <stdio.h>

int main(void)
{
    setlocale(LC_ALL, "");
    SCREEN *screen = newterm(NULL, stdout, stdin);
    if (!screen)
        return 1;
    /* One key as it is typed, unechoed, as PICKONE takes it. */
    cbreak();
    noecho();
    keypad(stdscr, TRUE);
    int key = getch();
    endwin();
    delscreen(screen);
    return key == ERR;
}
