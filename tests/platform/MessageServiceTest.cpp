/*
 * Tests how message boxes are answered. MessageBoxRequest turns a 1-based button position into an
 * answer code. ScriptedMessageService answers from a queue of expected boxes: each shown box uses
 * up the next expectation, and any box that does not match is recorded as a failure string instead
 * of throwing. ConsoleMessageService writes each box to a stream and answers with the box's
 * default button. A box that is unscripted or mismatched still gets its own default answer, so the
 * code under test can run on.
 */
#include "ConsoleMessageService.h"
#include "MessageService.h"
#include "ScriptedMessageService.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

using ::testing::HasSubstr;

// A position with no button answers 0, so counting up from 1 until a 0 appears yields the set's
// answers in button order.
TEST(MessageBoxRequest, AnswerCodesOfEachButtonSet)
{
    using namespace MsgAnswer;
    const std::pair<MsgButtons, std::vector<int>> sets[] = {
        {MsgButtons::OK, {OK}},
        {MsgButtons::OKCancel, {OK, Cancel}},
        {MsgButtons::AbortRetryIgnore, {Abort, Retry, Ignore}},
        {MsgButtons::YesNoCancel, {Yes, No, Cancel}},
        {MsgButtons::YesNo, {Yes, No}},
        {MsgButtons::RetryCancel, {Retry, Cancel}},
    };
    for (const auto& [buttons, answers] : sets) {
        MessageBoxRequest box{"texto", "título", MsgIcon::Question, buttons, 1};
        std::vector<int> seen;
        // For a three-button set this reads positions 1 to 3 and stops at 4, where answerOfButton
        // gives 0.
        for (int index = 1; box.answerOfButton(index) != 0; ++index) seen.push_back(box.answerOfButton(index));
        EXPECT_EQ(seen, answers) << toString(buttons);
        EXPECT_EQ(box.answerOfButton(0), 0);
        EXPECT_EQ(box.answerOfButton(-1), 0);
        // defaultButton is 1-based, so the set's size names its last button: for YesNoCancel, 3
        // gives Cancel.
        box.defaultButton = static_cast<int>(answers.size());
        EXPECT_EQ(box.defaultAnswer(), answers.back());
        // a default beyond the set answers the first button, never a code outside it
        for (int beyond : {0, static_cast<int>(answers.size()) + 1, 4}) {
            // The probes are 0, one past the last button, and 4, which is past every set because
            // the largest set has three buttons.
            box.defaultButton = beyond;
            EXPECT_EQ(box.defaultAnswer(), answers.front()) << toString(buttons) << " default " << beyond;
        }
    }
}

TEST(ScriptedMessageService, AnswersTheExpectedBoxes)
{
    const MessageBoxRequest noIntegrator{"Debe ejecutar este módulo desde el Integrador del ZEL",
                                         "Error al ejecutar el módulo", MsgIcon::Critical, MsgButtons::OK, 1};
    ScriptedMessageService messages;
    // expectBox matches the whole request, while expect matches the text only. A scripted No is
    // returned as the answer, and expectBox without an answer gives the box's default, here OK.
    messages.expectBox(noIntegrator).expect("¿Desea eliminar la declaración?", MsgAnswer::No);

    EXPECT_EQ(messages.show(noIntegrator), MsgAnswer::OK);
    EXPECT_EQ(messages.pending(), 1u);
    // The title differs from anything scripted, yet the box matches because expect checked only
    // the text.
    EXPECT_EQ(messages.show("¿Desea eliminar la declaración?", "Cualquier título", MsgIcon::Question, MsgButtons::YesNo, 1),
              MsgAnswer::No);

    EXPECT_TRUE(messages.failures().empty());
    EXPECT_EQ(messages.pending(), 0u);
    ASSERT_EQ(messages.shown().size(), 2u);
    // shown() keeps every request as it was displayed and in order, including those matched by
    // text alone.
    EXPECT_EQ(messages.shown()[0], noIntegrator);
    EXPECT_EQ(messages.shown()[1].title, "Cualquier título");
}

TEST(ScriptedMessageService, RecordsEveryBoxThatWasNotScriptedAsAFailure)
{
    const MessageBoxRequest expected{"La Aplicación ya se encuentra en ejecución", "Brenquilo", MsgIcon::Information,
                                     MsgButtons::OK, 1};
    struct Case {
        const char* what;
        MessageBoxRequest shown;
    };
    MessageBoxRequest otherIcon = expected;
    otherIcon.icon = MsgIcon::Exclamation;
    MessageBoxRequest otherTitle = expected;
    otherTitle.title = "brenquilo";
    MessageBoxRequest otherText = expected;
    // A single trailing space is enough to fail the match, so the text is compared byte for byte.
    otherText.text += " ";
    MessageBoxRequest otherButtons = expected;
    otherButtons.buttons = MsgButtons::OKCancel;
    for (const Case& c : {Case{"icon", otherIcon}, Case{"title", otherTitle}, Case{"text", otherText},
                          Case{"buttons", otherButtons}}) {
        ScriptedMessageService messages;
        messages.expectBox(expected, MsgAnswer::OK);
        // A mismatched box gets its own default answer, not the scripted one, and the failure
        // names the expected box by its title.
        EXPECT_EQ(messages.show(c.shown), c.shown.defaultAnswer()) << c.what;
        ASSERT_EQ(messages.failures().size(), 1u) << c.what;
        EXPECT_THAT(messages.failures()[0], HasSubstr("Brenquilo")) << c.what;
    }

    ScriptedMessageService messages;
    messages.expect("Se grabó la declaración");
    // The wrong text still uses up the only expectation and records a failure naming the expected
    // text. The next box therefore finds the queue empty and is reported as an unexpected box.
    EXPECT_EQ(messages.show("Otro texto", "t"), MsgAnswer::OK);
    // With nothing scripted, default button 2 of YesNo answers No.
    EXPECT_EQ(messages.show("¿Continuar?", "t", MsgIcon::Question, MsgButtons::YesNo, 2), MsgAnswer::No);
    ASSERT_EQ(messages.failures().size(), 2u);
    EXPECT_THAT(messages.failures()[0], HasSubstr("Se grabó la declaración"));
    EXPECT_THAT(messages.failures()[1], HasSubstr("unexpected box"));
    EXPECT_THAT(messages.failures()[1], HasSubstr("¿Continuar?"));
    EXPECT_EQ(messages.shown().size(), 2u);

    // clear() resets the failures and the record of shown boxes.
    messages.clear();
    EXPECT_TRUE(messages.failures().empty());
    EXPECT_TRUE(messages.shown().empty());
}

TEST(ScriptedMessageService, AnAnswerTheBoxCannotGiveIsAFailure)
{
    ScriptedMessageService messages;
    // nullopt leaves the text unchecked. Yes is not among an OK box's answers, so the box falls
    // back to OK, and the failure gives the scripted answer by its code.
    messages.expect(std::nullopt, MsgAnswer::Yes);
    EXPECT_EQ(messages.show("Grabado", "Declaración", MsgIcon::Exclamation), MsgAnswer::OK);
    ASSERT_EQ(messages.failures().size(), 1u);
    EXPECT_THAT(messages.failures()[0], HasSubstr("answer 6"));
}

TEST(ConsoleMessageService, WritesTheBoxAndAnswersItsDefaultButton)
{
    std::ostringstream out;
    ConsoleMessageService messages(out);
    // A box with the default icon and buttons prints only "title: text"; the leading space of the
    // text is kept.
    EXPECT_EQ(messages.show(" 3051- Base esta bloqueda", "Error de Conección"), MsgAnswer::OK);
    // Any other icon is printed in brackets after the title, a newline in the text is written
    // unchanged, and the buttons plus the returned answer's code go on an indented line.
    EXPECT_EQ(messages.show("¿Reemplazar?\nEl archivo existe", "act747", MsgIcon::Question, MsgButtons::YesNoCancel, 2),
              MsgAnswer::No);
    EXPECT_EQ(out.str(), "Error de Conección:  3051- Base esta bloqueda\n"
                         "act747 [Question]: ¿Reemplazar?\nEl archivo existe\n"
                         "  (YesNoCancel, answered 7)\n");
}
