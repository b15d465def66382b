// Batch variables: named text values shared by all nested files of one play.
// %name% in a played line stands for the variable's value; two adjacent
// percent signs stand for one "%". Names compare exactly.
#pragma once

#include <QString>

// The settings section that keeps each variable's last saved answer, under
// the variable's own name.
inline const QString kBatchVariablesSection = QStringLiteral("BatchVariables");

// The value of the first variable of that name. An undefined name is asked
// for in the parameter dialog (offering the answer saved for it, else the
// current BatVarValue) and then defined with the answer.
QString BatchGetVariable(const QString &name);
// Replaces the variable's value, or appends a new variable; true when it
// existed.
bool BatchSetVariable(const QString &name, const QString &value);

// Replaces the %name% references of line; true when a variable was used. The
// scan resumes one character after the start of each inserted value, so
// references inside a value are expanded in turn. A reference met again
// inside its own expansion (a variable that refers to itself, directly or
// through others) is reported ("Batchwrk.BatchSubstituteVariables"), which
// halts the play, and the line is left as it stands from there.
bool BatchSubstituteVariables(QString &line);

// True when text holds one of * / + = - ( ) % < > @.
bool BatchHasOperator(const QString &text);

// The answer saved for a variable (defaultValue when none) and saving one.
QString BatchSavedAnswer(const QString &name, const QString &defaultValue);
void BatchSaveAnswer(const QString &name, const QString &value);
