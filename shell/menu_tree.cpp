/*
 * Holds the menu bar as one flat table in display order. A row with is_menu set opens a menu, and
 * the rows after it are that menu's items and separators until the next such row, so moving a row
 * can move it to another menu.
 */
#include "shell/menu_tree.h"

#include <vector>

namespace kurvo::shell {

// The table is built on the first call and lives until the program ends, so callers may keep the
// reference and pointers to rows.
const std::vector<MenuEntry>& menu_tree()
{
    using C = Control;
    // An id does not identify a row by itself: IDM_FILE stands once as the menu and twice as a
    // separator, so a search has to look at is_menu and caption too. An & in a caption marks the
    // next letter as the access key. Empty braces at the end of a row give an empty key sequence,
    // that is, no shortcut. Ctrl+Q and Ctrl+S start and pause the measurement here; they do not
    // quit or save as in many other programs.
    static const std::vector<MenuEntry> tree = {
        {C::IDM_FILE, "ﾌｧｲﾙ(&F)", true, {}},
        {C::IDM_FILENEW, "新規作成(&N)", false, {}},
        {C::IDM_FILEOPEN, "開く(&O)...", false, {}},
        {C::IDM_FILESAVE, "上書き保存(&S)", false, {}},
        {C::IDM_FILESAVEAS, "名前を付けて保存(&A)...", false, {}},
        {C::IDM_FILE, nullptr, false, {}},
        {C::IDM_FILEOVERLAY, "重ね描き(&L)...", false, {}},
        {C::IDM_FILEOVERLAYCLEAR, "重ね描きの消去(&D)", false, {}},
        {C::IDM_FILE, nullptr, false, {}},
        {C::IDM_EXIT, "KURVOの終了(&X)", false, {}},
        {C::IDM_EDIT, "編集(&E)", true, {}},
        {C::IDM_EDITCOPY, "コピー(&C)", false, QKeySequence(Qt::CTRL | Qt::Key_C)},
        {C::IDM_EDITCOPYPICTURE, "図のコピー(&P)", false, {}},
        {C::IDM_VIEW, "表示(&V)", true, {}},
        {C::IDM_VIEWHORZEXPAND, "水平方向の拡大(&E)", false, {}},
        {C::IDM_VIEWHORZSHRINK, "水平方向の縮小(&S)", false, {}},
        {C::IDM_VIEWVERTEXPAND, "垂直方向の拡大(&V)", false, {}},
        {C::IDM_VIEWVERTSHRINK, "垂直方向の縮小(&H)", false, {}},
        {C::IDM_VIEW, nullptr, false, {}},
        {C::IDM_VIEWHOME, "元の位置に戻す(&H)", false, {}},
        {C::IDM_VIEWFIT, "全体表示(&A)", false, {}},
        {C::IDM_SETUP, "設定(&S)", true, {}},
        {C::IDM_SETUPSWEEP, "掃引(&W)...", false, {}},
        {C::ID_SETUP_RECORD, "記録の方法(&R)...", false, {}},
        {C::IDM_SETUPCOMMENT, "注釈の設定(&C)...", false, {}},
        {C::IDM_SETUP, nullptr, false, {}},
        {C::IDM_SETUPMETHODOPEN, "測定条件の読み込み(&L)...", false, {}},
        {C::IDM_SETUPMETHODSAVE, "測定条件の保存(&M)...", false, {}},
        {C::IDM_SETUP, nullptr, false, {}},
        {C::IDM_TRIGGERFILE, "トリガファイルの参照(&R)...", false, {}},
        {C::IDM_CONTROL, "制御(&C)", true, {}},
        {C::IDM_CONTROLCONTINUE, "開始(&C)", false, QKeySequence(Qt::CTRL | Qt::Key_Q)},
        {C::IDM_CONTROLPAUSE, "中断(&P)", false, QKeySequence(Qt::CTRL | Qt::Key_S)},
        {C::IDM_CONTROLHOLD, "保持(&H)", false, {}},
        {C::IDM_CONTROLSERIES, "連続測定(&S)...", false, {}},
        {C::IDM_CONTROL, nullptr, false, {}},
        {C::IDM_CONTROLTRIGGER, "トリガ(&T)", false, {}},
        {C::ID_ENV, "環境(&V)", true, {}},
        {C::ID_ENV_CHANNEL, "チャンネルの割り当て(&C)...", false, {}},
        {C::ID_ENV_ADDASETUP, "AD/DA ボードの設定(&A)...", false, {}},
        {C::ID_ENV, nullptr, false, {}},
        {C::ID_ENV_VERSION, "AD/DA バージョン情報(&B)...", false, {}},
        {C::IDM_HLEP, "ﾍﾙﾌﾟ(&H)", true, {}},
        {C::IDM_HELPINDEX, "目次(&I)", false, {}},
        {C::ID_HELP_KEYWORD, "キーワードによる検索(&K)", false, {}},
        {C::ID_HELP_ANALOGUE, "ｱﾅﾛｸﾞﾄﾞﾗｲﾊﾞのﾍﾙﾌﾟ(&D)", false, {}},
        {C::ID_HELP_HELP, "ヘルプの使い方", false, {}},
        {C::IDM_HLEP, nullptr, false, {}},
        {C::IDM_HELPABOUT, "バージョン情報(&A)...", false, {}},
    };
    return tree;
}

}  // namespace kurvo::shell
