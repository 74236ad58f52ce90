#pragma once

#include <string>

namespace kurvo {

struct MainWindow;

// Document identity: caption, modified flag, and the File and Edit commands.

void init_document(MainWindow& window);
void set_document_title(MainWindow& window, const std::string& title);
void set_modified(MainWindow& window);
void clear_modified(MainWindow& window);

// 0: the caller may go on (discard or replace); 1: the caller must stop.
int query_save_changes(MainWindow& window);

void file_new_command(MainWindow& window);
void file_open(MainWindow& window);
void file_save_as_command(MainWindow& window);
void file_save_as(MainWindow& window);
void file_save(MainWindow& window);
void file_exit(MainWindow& window);
// 編集 → コピー: the samples as text; with a current range known, a header
// line and the currents in the range's unit.
void copy_samples_to_clipboard(MainWindow& window);
// 編集 → 図のコピー: the chart as it shows, with the overlays and their
// legend, as a picture.
void copy_chart_picture(MainWindow& window);
void reset_comment_fields(MainWindow& window);

}  // namespace kurvo
